#pragma once
// What the home screen and the house adverts tell of a colouring scene without
// opening it, read from its shipped files: the herd's display name (the
// top-level "displayName" of screens/<scene>.json) and the number of material
// slots of its still model (the parts the player paints, the denominator of
// the scene's progress). Only the JSON of the files is read: neither the
// screen nor the model is built.

#include <optional>
#include <string>

namespace ph {

class SceneFacts {
public:
    // The herd's name as the player sees it ("Farmyard"); "Herd 12" for
    // "Scene12" when the screen data names none, and the name itself for a
    // screen that is not "Scene<N>". A file that cannot be read or parsed is
    // logged as a warning and gives the fallback too.
    static std::string DisplayName(const std::string& scene);
    static std::string FallbackName(const std::string& scene);

    // The material slots of the scene's still model (the object tagged
    // "AnimalsNoColor"): one per primitive of every mesh node reachable from
    // the model's scene. Nothing (logged as a warning naming the file) when
    // the screen or the model cannot be read or names no such model.
    // Counted once a run for each scene of an assets directory, and kept
    // from run to run in the data directory's table "cache/slot-counts"
    // (not in the browser): an entry is served only while the screen file
    // and the model file have the identity (path, size, modification and
    // status-change times, inode) they had when it was counted; files
    // modified within a second of their read are counted but not kept.
    static std::optional<int> SlotCount(const std::string& scene);
    // Writes the table when counts were added to it since it was read (to a
    // temporary name, then renamed: a cache, not flushed; a torn or damaged
    // table fails its checksum and is counted again). A table that cannot be
    // written is logged as a warning.
    static void KeepCounts();
    static constexpr const char* kCountsFile = "cache/slot-counts";
    // Forgets what this run counted and read of the table, as a new run
    // starts with nothing (for tests).
    static void ForgetRun();

    // The progress a gallery entry shows for `painted` of `slots` slots:
    // whole percent rounded down ("34 %"), "100 %" only for a completed scene.
    static std::string ProgressText(int painted, int slots, bool completed);

private:
    // The count, and the relative path of the model it was read from.
    static std::optional<int> ReadSlotCount(const std::string& scene, std::string& model);
};

} // namespace ph
