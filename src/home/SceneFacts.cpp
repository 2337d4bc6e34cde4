#include "home/SceneFacts.h"

#include "platform/base/Log.h"
#include "platform/storage/AssetReader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace ph {

namespace {

constexpr const char* kDisplayNameKey = "displayName";
constexpr const char* kStillModelTag = "AnimalsNoColor";

// The file's bytes below the assets directory, or nothing (logged).
std::optional<std::vector<std::uint8_t>> ReadAsset(const std::string& relativePath) {
    AssetRequest request = AssetReader::Read(relativePath);
    request.Wait();
    if (!request.Succeeded()) {
        Log::Warning("SceneFacts: cannot read " + relativePath + ": " + request.Error());
        return std::nullopt;
    }
    return request.Bytes();
}

std::optional<nlohmann::json> ReadJson(const std::string& relativePath, std::string_view text) {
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
    return ReadJson(path,
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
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
    std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (end < 0) {
        Log::Warning(
            "SceneFacts: cannot read " + relativePath + ": " +
            (Files::Exists(full) ? "cannot read shipped asset " : "cannot open shipped asset ") +
            full);
        return std::nullopt;
    }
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
    if (screen.contains("objects") && screen["objects"].is_array()) {
        walk.push_back(&screen["objects"]);
    }
    while (!walk.empty()) {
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
    const nlohmann::json nodes = gltf.value("nodes", nlohmann::json::array());
    const nlohmann::json meshes = gltf.value("meshes", nlohmann::json::array());
    std::vector<std::size_t> walk;
    const nlohmann::json scenes = gltf.value("scenes", nlohmann::json::array());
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
    for (std::size_t guard = 0; !walk.empty() && guard < 1000000; ++guard) {
        std::size_t n = walk.back();
        walk.pop_back();
        if (n >= nodes.size()) {
            return std::nullopt;
        }
        const nlohmann::json& node = nodes[n];
        if (node.contains("mesh")) {
            std::size_t m = node["mesh"].get<std::size_t>();
            if (m >= meshes.size()) {
                return std::nullopt;
            }
            count +=
                static_cast<int>(meshes[m].value("primitives", nlohmann::json::array()).size());
        }
        for (const auto& child : node.value("children", nlohmann::json::array())) {
            walk.push_back(child.get<std::size_t>());
        }
    }
    return count;
}

} // namespace

std::string SceneFacts::FallbackName(const std::string& scene) {
    if (scene.size() > 5 && scene.rfind("Scene", 0) == 0 &&
        scene.find_first_not_of("0123456789", 5) == std::string::npos) {
        return "Herd " + scene.substr(5);
    }
    return scene;
}

std::string SceneFacts::DisplayName(const std::string& scene) {
    std::optional<nlohmann::json> screen = ReadScreen(scene);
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
    static std::map<std::string, int> counted;
    std::string key = Paths::AssetsPath() + "/" + scene;
    if (auto known = counted.find(key); known != counted.end()) {
        return known->second;
    }
    std::optional<int> slots = ReadSlotCount(scene);
    if (slots) {
        counted[key] = *slots;
    }
    return slots;
}

std::optional<int> SceneFacts::ReadSlotCount(const std::string& scene) {
    std::optional<nlohmann::json> screen = ReadScreen(scene);
    if (!screen) {
        return std::nullopt;
    }
    std::string model = StillModel(*screen);
    if (model.empty()) {
        Log::Warning("SceneFacts: screens/" + scene + ".json has no model tagged " +
                     kStillModelTag);
        return std::nullopt;
    }
    std::optional<nlohmann::json> gltf = ReadModelJson("/" + model);
    if (!gltf) {
        return std::nullopt;
    }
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
