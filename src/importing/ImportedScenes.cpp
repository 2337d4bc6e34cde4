/*
 * Keeps the list of imported scenes in a JSON file beside each scene's own files, and adds, finds
 * and deletes entries. Changes read the whole list, alter it and write it back. Add and Delete
 * work on the raw list, while List and Exists pass over entries whose scene file is absent.
 */
#include "importing/ImportedScenes.h"

#include "database/DbUse.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace ph {

namespace {

using nlohmann::json;

std::vector<ImportedScenes::Entry> ReadList() {
    std::vector<ImportedScenes::Entry> out;
    std::string path = ImportedScenes::PathOf(ImportedScenes::kList);
    // No file yet simply means that nothing has been imported.
    if (!Files::Exists(path)) {
        return out;
    }
    try {
        json doc = json::parse(Files::ReadAllText(path));
        for (const json& e : doc.at("scenes")) {
            out.push_back(
                {e.at("name").get<std::string>(), e.at("displayName").get<std::string>()});
        }
    } catch (const std::exception& e) {
        Log::Error(path + ": the list of imported scenes cannot be read (" + e.what() + ")");
        // All or nothing: entries read before the faulty one are dropped too.
        out.clear();
    }
    return out;
}

void WriteList(const std::vector<ImportedScenes::Entry>& entries) {
    json list = json::array();
    for (const auto& e : entries) {
        list.push_back({{"name", e.name}, {"displayName", e.displayName}});
    }
    Files::WriteAllText(ImportedScenes::PathOf(ImportedScenes::kList),
                        json{{"scenes", list}}.dump(1) + "\n");
}

} // namespace

std::string ImportedScenes::PathOf(const std::string& relative) {
    return Paths::DataPath() + "/" + kFolder + "/" + relative;
}

std::vector<ImportedScenes::Entry> ImportedScenes::List() {
    std::vector<Entry> out;
    for (Entry& e : ReadList()) {
        if (Files::Exists(PathOf(e.name + ".json"))) {
            out.push_back(std::move(e));
        }
    }
    return out;
}

bool ImportedScenes::Exists(const std::string& name) {
    auto list = List();
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
}

void ImportedScenes::Add(const Entry& entry) {
    std::vector<Entry> list = ReadList();
    // An entry of the same name is replaced and moves to the end, so names stay unique in the
    // list.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entry& e) { return e.name == entry.name; }),
               list.end());
    list.push_back(entry);
    WriteList(list);
}

void ImportedScenes::Delete(const std::string& name) {
    {
        // The table goes first, in its own block: if that throws, the list and files are
        // untouched, and the database is closed before the rest.
        DbUse use;
        use->DeleteTable(name);
    }
    std::vector<Entry> list = ReadList();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; }),
        list.end());
    // The list is written before the files go, so a stop in between leaves unlisted files, not an
    // entry without its scene.
    WriteList(list);
    std::error_code ec;
    // The error code form does not throw on file errors; a file or folder that is already gone
    // does not stop the deletion.
    std::filesystem::remove(PathOf(name + ".json"), ec);
    std::filesystem::remove_all(PathOf(name), ec);
    // Its model's converted copy goes with it.
    GltfModelCache::PruneConverted();
    Log::Info("deleted the imported scene " + name);
}

} // namespace ph
