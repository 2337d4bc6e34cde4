#include "platform/storage/BuiltInResources.h"

#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace ph {

namespace {

struct Cache {
    std::mutex mutex;
    // Keyed by assets directory, kind and resource path.
    std::map<std::string, std::shared_ptr<const void>> loaded;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

bool ReadBytes(const std::string& file, std::vector<std::uint8_t>& out) {
    try {
        out = Files::ReadAllBytes(file);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

} // namespace

std::string BuiltInResources::FileOf(const std::string& path, const std::string& extension) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) {
        return {};
    }
    std::size_t start = 0;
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
    return Paths::AssetsPath() + "/resources/" + path + extension;
}

std::shared_ptr<const void> BuiltInResources::LoadAny(const std::type_info& kind,
                                                      const std::string& path,
                                                      const char* extension,
                                                      const Decoder& decode) {
    std::string file = FileOf(path, extension);
    if (file.empty() || !Files::Exists(file)) {
        return nullptr;
    }
    std::string key = Paths::AssetsPath() + '\n' + kind.name() + '\n' + path;
    std::string error;
    {
        std::lock_guard lock(TheCache().mutex);
        if (auto it = TheCache().loaded.find(key); it != TheCache().loaded.end()) {
            return it->second;
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(file, bytes)) {
            error = "cannot read resource file " + file;
        } else {
            try {
                std::shared_ptr<const void> loaded = decode(bytes, path);
                TheCache().loaded.emplace(key, loaded);
                return loaded;
            } catch (const std::exception& e) {
                error = "resource " + path + " (" + file + "): " + e.what();
            }
        }
        // A file that cannot be used is reported once, not at every use.
        TheCache().loaded.emplace(key, nullptr);
    }
    Log::Error(error); // outside the lock: a log capture may load resources
    return nullptr;
}

void BuiltInResources::ClearCache() {
    std::lock_guard lock(TheCache().mutex);
    TheCache().loaded.clear();
}

} // namespace ph
