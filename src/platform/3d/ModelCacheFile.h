#pragma once
// Converted-model files: what the glTF importer made of a model file
// (GltfModel: meshes with their ray-cast hierarchies, materials, node tree,
// clips) written out in one binary file, so that a later start reads it back in one read instead of
// parsing and converting the model again. GltfModelCache keeps them in the data directory's
// "cache/models" folder.
//
// A converted file is only ever served for the model file it was made from,
// as that file is now: it holds the model's path, size, modification and
// status-change times and inode (and those of each external buffer file the
// model read), and a format version; any difference and it is ignored. Its
// contents carry a checksum: a file cut short, damaged, of another format
// version or not one of ours is refused with a reason (the caller logs it and
// converts the model again). Files are written to a temporary name and
// renamed into place, without a flush: they are a cache, and a file torn by a
// power cut is refused by its checksum.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ph {

struct GltfModel;

class ModelCacheFile {
public:
    // Raised for any change of the layout written.
    static constexpr std::uint32_t kFormatVersion = 4;

    // The identity of a file on disk, as compared by Read.
    struct Identity {
        std::string path;
        std::uint64_t size = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        std::int64_t changed = 0;  // status change, nanoseconds since the epoch
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    // The identity of the file at `path`; none when it cannot be looked at.
    static std::optional<Identity> Identify(const std::string& path);

    // Where the converted copy of the model file `modelPath` lives in `folder`.
    static std::string PathFor(const std::string& folder, const std::string& modelPath);

    // The identities of the model's external files, each looked at once
    // more; none when one cannot be looked at or any of them (or `source`)
    // was modified (its contents) after `readFrom` less one second: a file changed while it
    // was read, or within its file system's timestamp step of that, might
    // keep its identity with other bytes, so no copy is made of it.
    static std::optional<std::vector<Identity>>
    Unchanged(const Identity& source, const GltfModel& model, std::int64_t readFrom);
    // Nanoseconds since the epoch by the wall clock (file times are on it).
    static std::int64_t Now();

    // Writes `model`, converted from the file `source` (and the external
    // files `externals`: as Unchanged gives them), to `file` (its folder
    // created). Throws std::runtime_error naming the file on failure.
    static void Write(const std::string& file, const Identity& source,
                      const std::vector<Identity>& externals, const GltfModel& model);

    struct Result {
        std::shared_ptr<GltfModel> model; // null when refused or absent
        std::string refused;              // why a file that exists was not used
        bool stale = false;               // refused only because the model file changed since
        std::vector<Identity> externals;  // of the model's external files, as read
    };
    // The path of the model file `file` was converted from, read from its
    // start alone (no checksum); none when it is no converted-model file of
    // this format version or cannot be read.
    static std::optional<std::string> SourceOf(const std::string& file);

    // The model in `file` when it was converted from `source` as it is now and
    // its external files are unchanged; no model and an empty reason when
    // there is no such file.
    static Result Read(const std::string& file, const Identity& source);
};

} // namespace ph
