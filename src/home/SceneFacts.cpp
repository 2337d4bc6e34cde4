/*
 * Works out a scene's display name, its number of colour slots and its progress text from the
 * shipped screen and model files. A slot count is looked for in three places, cheapest first: the
 * counts of this run, the table kept on disk, then the files themselves. A kept count is believed
 * only while the identities of both files it came from still match. New counts gather in memory
 * until KeepCounts writes the table. The shared maps have no lock, so calls must not overlap
 * across threads.
 */
#include "home/SceneFacts.h"

#include "platform/3d/ModelCacheFile.h"
#include "platform/base/Log.h"
#include "platform/storage/AssetReader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace ph {

namespace {

constexpr const char* kDisplayNameKey = "displayName";
constexpr const char* kStillModelTag = "AnimalsNoColor";

// The file's bytes below the assets directory, or nothing (logged).
std::optional<std::vector<std::uint8_t>> ReadAsset(const std::string& relativePath) {
    AssetRequest request = AssetReader::Read(relativePath);
    // Blocks until the request is done, so callers can use the result straight away.
    request.Wait();
    if (!request.Succeeded()) {
        Log::Warning("SceneFacts: cannot read " + relativePath + ": " + request.Error());
        return std::nullopt;
    }
    return request.Bytes();
}

std::optional<nlohmann::json> ReadJson(const std::string& relativePath, std::string_view text) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is
    // tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Log::Warning("SceneFacts: " + relativePath + " is not JSON");
        return std::nullopt;
    }
    return doc;
}

std::optional<nlohmann::json> ReadScreen(const std::string& scene) {
    std::string path = "/screens/" + scene + ".json";
    auto bytes = ReadAsset(path);
    if (!bytes) {
        return std::nullopt;
    }
    // The view points into the bytes, which live until the parse has finished; the document holds
    // its own copies.
    return ReadJson(path,
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    // Copied rather than cast, because the offset need not be aligned. The caller must make sure
    // that four bytes exist at it.
    std::memcpy(&v, b.data() + at, sizeof v); // little-endian, as glb is
    return v;
}

#ifndef __EMSCRIPTEN__
// The first `count` bytes of an asset (fewer when it is shorter) and its
// size, read here: a .glb's JSON chunk is a few kilobytes at its start, where
// the whole file is its meshes too (the gallery reads one for every scene).
std::optional<std::vector<std::uint8_t>> ReadAssetStart(const std::string& relativePath,
                                                        std::size_t count, std::size_t& size) {
    std::string full = Paths::AssetsPath() + relativePath;
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so the position is its size; -1 marks a file that could not
    // be opened.
    std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (end < 0) {
        Log::Warning(
            "SceneFacts: cannot read " + relativePath + ": " +
            (Files::Exists(full) ? "cannot read shipped asset " : "cannot open shipped asset ") +
            full);
        return std::nullopt;
    }
    // This is the size of the whole file, not of the part returned; callers compare chunk lengths
    // with it.
    size = static_cast<std::size_t>(end);
    std::vector<std::uint8_t> bytes(std::min(count, size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        Log::Warning("SceneFacts: cannot read " + relativePath + ": cannot read shipped asset " +
                     full);
        return std::nullopt;
    }
    return bytes;
}
#endif

// The JSON of a .glb (its first chunk) or of a .gltf.
std::optional<nlohmann::json> ReadModelJson(const std::string& path) {
#ifdef __EMSCRIPTEN__
    auto bytes = ReadAsset(path);
    if (!bytes) {
        return std::nullopt;
    }
    const std::size_t size = bytes->size();
#else
    // The header and the first chunk's header first, then the JSON chunk alone.
    std::size_t size = 0;
    auto bytes = ReadAssetStart(path, 20, size);
    // Bytes 12 to 15 hold the length of the first chunk and its data starts at 20, so a length of
    // 3000 leads to a second read of 3020 bytes. A length that runs past the end of the file
    // causes no second read, and the check below reports it.
    if (bytes && bytes->size() >= 20 && std::memcmp(bytes->data(), "glTF", 4) == 0 &&
        U32(*bytes, 12) <= size - 20) {
        bytes = ReadAssetStart(path, 20 + std::size_t{U32(*bytes, 12)}, size);
    } else if (bytes && (bytes->size() < 4 || std::memcmp(bytes->data(), "glTF", 4) != 0)) {
        bytes = ReadAssetStart(path, size, size); // a .gltf: all of it
    }
    if (!bytes) {
        return std::nullopt;
    }
#endif
    const std::vector<std::uint8_t>& b = *bytes;
    if (b.size() >= 4 && std::memcmp(b.data(), "glTF", 4) == 0) {
        constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
        // The size test comes first: it keeps both reads inside the buffer and stops the
        // subtraction from wrapping below zero.
        if (b.size() < 20 || U32(b, 16) != kJsonChunk || U32(b, 12) > size - 20) {
            Log::Warning("SceneFacts: " + path + " has no JSON chunk");
            return std::nullopt;
        }
        return ReadJson(path,
                        std::string_view(reinterpret_cast<const char*>(b.data() + 20), U32(b, 12)));
    }
    return ReadJson(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// The "model" of the first object tagged kStillModelTag, depth-first.
std::string StillModel(const nlohmann::json& screen) {
    std::vector<const nlohmann::json*> walk;
    // A document that is not an object contains no keys, so it ends with the empty result.
    if (screen.contains("objects") && screen["objects"].is_array()) {
        walk.push_back(&screen["objects"]);
    }
    while (!walk.empty()) {
        // A list is searched to its end before any children, and the children list found last is
        // searched next. This order matters only when several objects carry the tag.
        const nlohmann::json* list = walk.back();
        walk.pop_back();
        for (const nlohmann::json& o : *list) {
            if (!o.is_object()) {
                continue;
            }
            if (o.value("tag", "") == kStillModelTag && o.contains("model") &&
                o["model"].is_string()) {
                return o["model"].get<std::string>();
            }
            if (o.contains("children") && o["children"].is_array()) {
                walk.push_back(&o["children"]);
            }
        }
    }
    return "";
}

// Primitives of the mesh nodes under the model's scene (every node when the
// file names no scene), a node reached twice counted twice as it is built twice.
std::optional<int> Primitives(const nlohmann::json& gltf) {
    // Absent arrays become empty ones. A value of the wrong type throws, which ReadSlotCount
    // catches.
    const nlohmann::json nodes = gltf.value("nodes", nlohmann::json::array());
    const nlohmann::json meshes = gltf.value("meshes", nlohmann::json::array());
    std::vector<std::size_t> walk;
    const nlohmann::json scenes = gltf.value("scenes", nlohmann::json::array());
    // A file with scenes but no "scene" entry uses its scene 0. The walk over all nodes is taken
    // when the index lies outside the list, as with no scenes at all.
    std::size_t sceneIndex = gltf.value("scene", 0);
    if (sceneIndex < scenes.size()) {
        for (const auto& n : scenes[sceneIndex].value("nodes", nlohmann::json::array())) {
            walk.push_back(n.get<std::size_t>());
        }
    } else {
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            walk.push_back(n);
        }
    }
    int count = 0;
    // The guard ends the walk after a million nodes, since children that refer back to a parent
    // would keep the stack from ever emptying.
    for (std::size_t guard = 0; !walk.empty() && guard < 1000000; ++guard) {
        std::size_t n = walk.back();
        walk.pop_back();
        if (n >= nodes.size()) {
            // An index outside the array makes the whole count unknown instead of too small.
            return std::nullopt;
        }
        const nlohmann::json& node = nodes[n];
        if (node.contains("mesh")) {
            std::size_t m = node["mesh"].get<std::size_t>();
            if (m >= meshes.size()) {
                return std::nullopt;
            }
            // Counted per use, not per mesh: two nodes sharing a mesh of 3 primitives add 6.
            count +=
                static_cast<int>(meshes[m].value("primitives", nlohmann::json::array()).size());
        }
        for (const auto& child : node.value("children", nlohmann::json::array())) {
            walk.push_back(child.get<std::size_t>());
        }
    }
    return count;
}

// [SECTION] The table of counts kept from run to run

using Identity = ModelCacheFile::Identity;

// A count together with the identities of the screen and model files it was derived from, which
// decide whether it still holds.
struct KeptCount {
    int slots = 0;
    Identity screen, model;
};

// The checksum of the body follows the trailing space in decimal. Changing this text makes
// existing tables fail the header test, so their scenes are counted again.
constexpr const char* kCountsHeader = "paintedherd slot counts 1 ";

// Unsigned arithmetic wraps at 64 bits, as the hash expects. A changed result would invalidate the
// tables already on disk.
std::uint64_t TableChecksum(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (unsigned char c : text) {
        h = (h ^ c) * 0x100000001B3ull;
    }
    return h;
}

// The table of the data directory it was read from, with what was added.
struct CountTable {
    std::string file; // "" in the browser, or without a data directory
    std::map<std::string, KeptCount> counts;
    bool added = false;
};

// An empty result switches the table off: nothing is read, and KeepCounts writes nothing.
std::string CountsFile() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    const std::string& data = Paths::DataPath();
    return data.empty() ? std::string() : data + "/" + SceneFacts::kCountsFile;
#endif
}

// Takes five fields from the stream's current position, so two calls in a row read the screen's
// identity and then the model's. The order must match WriteIdentity. On false the identity may be
// partly filled and must be dropped.
bool ReadIdentity(std::istringstream& line, Identity& id) {
    std::string size, modified, changed, inode;
    if (!std::getline(line, id.path, '\t') || !std::getline(line, size, '\t') ||
        !std::getline(line, modified, '\t') || !std::getline(line, changed, '\t') ||
        !std::getline(line, inode, '\t')) {
        return false;
    }
    try {
        std::size_t used = 0;
        id.size = std::stoull(size, &used);
        // The conversions stop at the first odd character, so "12x" would pass as 12; comparing
        // the used length with the field's length rejects it.
        bool whole = used == size.size();
        id.modified = std::stoll(modified, &used);
        whole = whole && used == modified.size();
        id.changed = std::stoll(changed, &used);
        whole = whole && used == changed.size();
        id.inode = std::stoull(inode, &used);
        return whole && used == inode.size();
    } catch (const std::exception&) {
        return false;
    }
}

// The table as the file holds it: nothing of a file that is missing, of
// another format, or whose checksum fails (all counted again).
void ReadTable(CountTable& table) {
    // Cleared first, so every early return below leaves an empty table, not the one of the
    // previous file.
    table.counts.clear();
    table.added = false;
    if (table.file.empty() || !Files::Exists(table.file)) {
        return;
    }
    std::string text;
    try {
        text = Files::ReadAllText(table.file);
    } catch (const std::exception& e) {
        Log::Warning(std::string("SceneFacts: the slot counts are counted again: ") + e.what());
        return;
    }
    const std::size_t headerEnd = text.find('\n');
    // Without a newline, headerEnd is the largest value, so the whole text is the header and the
    // body is empty. A first line shorter than the prefix gives an empty header, which fails the
    // test below.
    const std::string header =
        std::strlen(kCountsHeader) <= headerEnd ? text.substr(0, headerEnd) : std::string();
    const std::string_view body = headerEnd == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(text).substr(headerEnd + 1);
    // The prefix is tested first, which guarantees that the header is long enough for the cut
    // after it.
    if (header.rfind(kCountsHeader, 0) != 0 ||
        header.substr(std::strlen(kCountsHeader)) != std::to_string(TableChecksum(body))) {
        Log::Info("SceneFacts: " + table.file +
                  " is damaged or of another version; counting again");
        return;
    }
    std::istringstream lines{std::string(body)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key, slots, end;
        KeptCount kept;
        // A record is the key, the slots, five fields for the screen, five for the model and a
        // closing dot. The dot shows that the line is complete; a line of another shape is skipped
        // and the others are still used.
        if (!std::getline(fields, key, '\t') || !std::getline(fields, slots, '\t') ||
            !ReadIdentity(fields, kept.screen) || !ReadIdentity(fields, kept.model) ||
            !std::getline(fields, end) || end != ".") {
            continue;
        }
        try {
            kept.slots = std::stoi(slots);
        } catch (const std::exception&) {
            continue;
        }
        table.counts[key] = kept;
    }
}

// Each scene's count as this run found it, by assets directory and scene.
std::map<std::string, int>& Counted() {
    static std::map<std::string, int> counted;
    return counted;
}

// Kept outside Table so that ForgetRun can ask for a fresh read.
bool tableRead = false;

// The table of the current data directory, read at its first use.
CountTable& Table() {
    static CountTable table;
    bool& read = tableRead;
    std::string file = CountsFile();
    // A changed data directory also forces a read. It replaces the whole table, so additions not
    // yet written are lost with it.
    if (!read || file != table.file) {
        table.file = file;
        ReadTable(table);
        read = true;
    }
    return table;
}

// Tabs and newlines separate fields and records and are not escaped, so a text holding one cannot
// be kept.
bool Writable(const std::string& text) {
    return text.find_first_of("\t\n") == std::string::npos;
}

// Every field ends in a tab, the last one too, because ReadIdentity reads up to a tab each time.
void WriteIdentity(std::string& out, const Identity& id) {
    out += id.path + "\t" + std::to_string(id.size) + "\t" + std::to_string(id.modified) + "\t" +
           std::to_string(id.changed) + "\t" + std::to_string(id.inode) + "\t";
}

} // namespace

std::string SceneFacts::FallbackName(const std::string& scene) {
    // "Scene12" becomes "Herd 12", while "Scene" alone and "Scene12b" come back unchanged.
    if (scene.size() > 5 && scene.rfind("Scene", 0) == 0 &&
        scene.find_first_not_of("0123456789", 5) == std::string::npos) {
        return "Herd " + scene.substr(5);
    }
    return scene;
}

std::string SceneFacts::DisplayName(const std::string& scene) {
    std::optional<nlohmann::json> screen = ReadScreen(scene);
    // The tests build on one another: the key is looked up only in an object that has it, and read
    // as text only when it is a string. An empty name counts as none.
    if (screen && screen->is_object() && screen->contains(kDisplayNameKey) &&
        (*screen)[kDisplayNameKey].is_string() &&
        !(*screen)[kDisplayNameKey].get<std::string>().empty()) {
        return (*screen)[kDisplayNameKey].get<std::string>();
    }
    return FallbackName(scene);
}

std::optional<int> SceneFacts::SlotCount(const std::string& scene) {
    // Shipped files do not change while the game runs: each scene's count is
    // read once a run (an assets directory), not at every return home.
    std::map<std::string, int>& counted = Counted();
    // The assets directory is part of the key, so counts from two directories do not mix in the
    // map or in the table.
    std::string key = Paths::AssetsPath() + "/" + scene;
    if (auto known = counted.find(key); known != counted.end()) {
        return known->second;
    }
    const std::string screenPath = Paths::AssetsPath() + "/screens/" + scene + ".json";
    CountTable& table = Table();
    if (auto kept = table.counts.find(key); kept != table.counts.end()) {
        std::optional<Identity> screen = ModelCacheFile::Identify(screenPath);
        // The model's path comes from the kept record, so a match needs no parsing. That holds
        // because an unchanged screen file still names the same model.
        std::optional<Identity> model = ModelCacheFile::Identify(kept->second.model.path);
        if (screen && *screen == kept->second.screen && model && *model == kept->second.model) {
            counted[key] = kept->second.slots;
            return kept->second.slots;
        }
        table.counts.erase(kept);
        table.added = true; // the stale entry goes at the next write
    }
    // Identities taken before the read: a file changed during it no longer
    // matches what is kept.
    const std::int64_t readFrom = ModelCacheFile::Now();
    std::optional<Identity> screen = ModelCacheFile::Identify(screenPath);
    std::string model;
    std::optional<int> slots = ReadSlotCount(scene, model);
    // A failure is not remembered, so the next call reads the files again.
    if (!slots) {
        return slots;
    }
    // Noted for this run even when the tests below keep it out of the table.
    counted[key] = *slots;
    // The model's path is known only after the read, so its identity is taken late. The test on
    // its modification time covers a change made meanwhile.
    std::optional<Identity> modelId = ModelCacheFile::Identify(Paths::AssetsPath() + "/" + model);
    // The margin is in the units of ModelCacheFile::Now. With a read begun at 5000000000, a file
    // modified at 4000000000 or later is too recent for its count to be kept.
    const std::int64_t settled = readFrom - 1000000000;
    if (!table.file.empty() && screen && modelId && screen->modified < settled &&
        modelId->modified < settled && Writable(key) && Writable(screen->path) &&
        Writable(modelId->path)) {
        table.counts[key] = KeptCount{*slots, *screen, *modelId};
        table.added = true;
    }
    return slots;
}

// Empties this run's counts and has the table read again at its next use. Counts not yet saved by
// KeepCounts are dropped then.
void SceneFacts::ForgetRun() {
    Counted().clear();
    tableRead = false;
}

void SceneFacts::KeepCounts() {
    CountTable& table = Table();
    if (!table.added || table.file.empty()) {
        return;
    }
    std::string body;
    // The map is sorted by key, so the same counts give the same text and checksum.
    for (const auto& [key, kept] : table.counts) {
        body += key + "\t" + std::to_string(kept.slots) + "\t";
        WriteIdentity(body, kept.screen);
        WriteIdentity(body, kept.model);
        body += ".\n";
    }
    // The checksum covers exactly what ReadTable takes as the body: everything after the first
    // newline.
    const std::string text = kCountsHeader + std::to_string(TableChecksum(body)) + "\n" + body;
    std::error_code ec;
    // The error code only keeps this call from throwing; a directory that could not be made shows
    // up when the temporary file is created.
    std::filesystem::create_directories(std::filesystem::path(table.file).parent_path(), ec);
    // The temporary file lies beside the table, so the rename stays within one file system and
    // swaps the whole table in one step. mkstemp fills in the X characters in place.
    std::string temporary = table.file + ".new-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    bool written = fd >= 0;
    for (std::size_t at = 0; written && at < text.size();) {
        // One call may write fewer bytes than asked, so the loop goes on from where it stopped. A
        // result of 0 or less counts as failure.
        ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    if (fd >= 0) {
        // The close stands first in the condition, so the descriptor is closed even after a failed
        // write, and an error reported by the close counts too.
        written = ::close(fd) == 0 && written;
    }
    // The rename is tried only after a complete write, so a failed one leaves the old table as it
    // was.
    if (!written || std::rename(temporary.c_str(), table.file.c_str()) != 0) {
        Log::Warning("SceneFacts: cannot write " + table.file +
                     "; the counts are read again next time");
        if (fd >= 0) {
            ::unlink(temporary.c_str());
        }
        // The added mark stays set here, so the next call tries to write again.
        return;
    }
    table.added = false;
}

// Also hands back the model's path, relative to the assets directory, which SlotCount needs for
// the model's identity.
std::optional<int> SceneFacts::ReadSlotCount(const std::string& scene, std::string& model) {
    std::optional<nlohmann::json> screen = ReadScreen(scene);
    if (!screen) {
        return std::nullopt;
    }
    model = StillModel(*screen);
    if (model.empty()) {
        Log::Warning("SceneFacts: screens/" + scene + ".json has no model tagged " +
                     kStillModelTag);
        return std::nullopt;
    }
    std::optional<nlohmann::json> gltf = ReadModelJson("/" + model);
    if (!gltf) {
        return std::nullopt;
    }
    // Fields of an unexpected type throw while the nodes are walked; they end as an unknown count
    // with a warning.
    try {
        std::optional<int> slots = Primitives(*gltf);
        if (!slots) {
            Log::Warning("SceneFacts: " + model + " names a node or mesh it does not have");
        }
        return slots;
    } catch (const nlohmann::json::exception& e) {
        Log::Warning("SceneFacts: " + model + ": " + e.what());
        return std::nullopt;
    }
}

// With 17 of 50 slots painted the result is "34 %". Division drops the fraction, a negative number
// of painted slots counts as 0, and 50 of 50 stays at "99 %" until the scene is completed.
std::string SceneFacts::ProgressText(int painted, int slots, bool completed) {
    if (completed) {
        return "100 %";
    }
    if (slots <= 0) {
        return "";
    }
    long percent = 100L * std::max(painted, 0) / slots;
    // Not finished is never shown as 100 %.
    return std::to_string(std::min(percent, 99L)) + " %";
}

} // namespace ph
