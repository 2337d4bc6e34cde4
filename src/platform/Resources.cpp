/*
 * Loads sprites and audio clips by resource path and shares each decoded object through a
 * process-wide cache. LoadSprite and LoadAudioClip differ only in map, extension and decoder; Load
 * does the rest. FileOf turns a path into a file name or rejects it with an empty string.
 */
#include "platform/Resources.h"

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/Files.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace ph {

namespace {

// The mutex guards both maps, which hold their entries until ClearCache.
struct Cache {
    std::mutex mutex;
    // Keyed by assets directory, kind and resource path.
    std::map<std::string, std::shared_ptr<const Sprite>> sprites;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// An empty file counts as read and gives no bytes.
bool ReadBytes(const std::string& file, std::vector<std::uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Loads (or finds in `cache`) the resource at `path` with `decode(bytes, name)`.
template <class T, class Decode>
std::shared_ptr<const T> Load(std::map<std::string, std::shared_ptr<const T>>& cache,
                              const std::string& path, const std::string& extension,
                              Decode decode) {
    std::string file = Resources::FileOf(path, extension);
    // A bad path or missing file gives null without a log line, even if the resource is cached.
    if (file.empty() || !Files::Exists(file)) {
        return nullptr;
    }
    // Including the directory keeps entries apart when the assets path changes.
    std::string key = Application::AssetsPath() + '\n' + path;
    std::string error;
    {
        // Held through reading and decoding, so two threads asking for the same resource decode it
        // once.
        std::lock_guard lock(TheCache().mutex);
        if (auto it = cache.find(key); it != cache.end()) {
            return it->second;
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(file, bytes)) {
            error = "cannot read resource file " + file;
        } else {
            try {
                std::shared_ptr<const T> loaded = decode(bytes, path);
                // Only successes are stored, so a failed load is tried again on the next call.
                cache.emplace(key, loaded);
                return loaded;
            } catch (const std::exception& e) {
                error = "resource " + path + " (" + file + "): " + e.what();
            }
        }
    }
    Debug::LogError(error); // outside the lock: a log capture may load resources
    return nullptr;
}

} // namespace

std::string Resources::FileOf(const std::string& path, const std::string& extension) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) {
        return {};
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: "ui/" yields an empty last segment and is rejected, as
    // are "a//b" and "a/../b".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string segment = path.substr(start, end == std::string::npos ? end : end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return {};
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return Application::AssetsPath() + "/resources/" + path + extension;
}

std::shared_ptr<const Sprite> Resources::LoadSprite(const std::string& path) {
    return Load(TheCache().sprites, path, ".png", &Sprite::Decode);
}

std::shared_ptr<const AudioClip> Resources::LoadAudioClip(const std::string& path) {
    return Load(TheCache().clips, path, ".wav", &AudioClip::ParseWav);
}

// Objects already handed out stay alive through their shared pointers; a later load decodes a new
// one.
void Resources::ClearCache() {
    std::lock_guard lock(TheCache().mutex);
    TheCache().sprites.clear();
    TheCache().clips.clear();
}

} // namespace ph
