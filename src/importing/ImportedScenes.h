#pragma once
// The scenes made from a player's own models (ModelImport): their list in the
// data directory, imports/scenes.json, in the order they were imported. Each
// scene has the screen imports/<name>.json and its files in imports/<name>/;
// its painted slots are a table of the game database like a shipped scene's.
//
// A list that cannot be read is logged and counts as empty (no scene is lost:
// the screens stay, and the next import writes the list again with them).

#include <string>
#include <vector>

namespace ph {

class ImportedScenes {
public:
    struct Entry {
        std::string name;        // screen name = table name (letters and digits)
        std::string displayName; // shown on its tile: the model file's name
    };

    static constexpr const char* kFolder = "imports";   // below the data directory
    static constexpr const char* kList = "scenes.json"; // in kFolder

    // The imported scenes, in import order; each one's screen exists.
    static std::vector<Entry> List();
    static bool Exists(const std::string& name);
    // The path of a file of the data directory's imports folder.
    static std::string PathOf(const std::string& relative);

    static void Add(const Entry& entry);
    // Drops the scene's table, its screen, its files and its line of the list.
    static void Delete(const std::string& name);
};

} // namespace ph
