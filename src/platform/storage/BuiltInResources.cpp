/*
 * Maps a resource path to a file, decodes that file and shares the result through one cache for
 * the process. A load looks in the cache first, checks the path and the file with the lock
 * released, then looks again and decodes under the lock. The cache keeps the decoded object or,
 * for a file that failed, null; a missing file leaves no entry. Objects are stored untyped, so the
 * kind in the key is what makes the cast back to the caller's type valid.
 */
#include "platform/storage/BuiltInResources.h"

#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <vector>

namespace ph {

namespace {

// [SECTION] The cache

// Assets directory, kind and resource path; looked up without building one.
struct Key {
    std::string assets;
    std::type_index kind;
    std::string path;
};
// Borrows its strings, so it must not outlive them; Key owns copies for the map.
struct KeyView {
    std::string_view assets;
    std::type_index kind;
    std::string_view path;
};
// is_transparent lets find compare a KeyView with stored Keys. Both are compared as views, so the
// order is the same whichever side is which.
struct KeyLess {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.assets, k.kind, k.path}; }
    static const KeyView& View(const KeyView& k) { return k; }
    template <class A, class B> bool operator()(const A& a, const B& b) const {
        const KeyView& x = View(a);
        const KeyView& y = View(b);
        return std::tie(x.assets, x.kind, x.path) < std::tie(y.assets, y.kind, y.path);
    }
};

struct Cache {
    std::mutex mutex;
    // A file that could not be used is kept as null (reported once).
    std::map<Key, std::shared_ptr<const void>, KeyLess> loaded;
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

// [SECTION] Resource files

std::string BuiltInResources::FileOf(std::string_view path, std::string_view extension) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return {};
    }
    std::size_t start = 0;
    // Runs once more when start equals the size, so that a trailing slash is caught: "a/" gives
    // start 2, an empty segment, and is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        std::string_view segment =
            path.substr(start, end == std::string_view::npos ? end : end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return {};
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Must come after the segment check: IsPlayerResource alone accepts "imports/../x", and it is
    // the loop above that refuses the "..".
    if (IsPlayerResource(path)) {
        std::string file = Paths::DataPath();
        file.append("/").append(path).append(extension);
        return file;
    }
    std::string file = Paths::AssetsPath();
    file.append("/resources/").append(path).append(extension);
    return file;
}

bool BuiltInResources::IsPlayerResource(std::string_view path) {
    constexpr std::string_view kFolder = "imports/";
    if (path.substr(0, kFolder.size()) != kFolder) {
        return false;
    }
    std::string_view rest = path.substr(kFolder.size());
    // For "imports/Park/Tree" rest is "Park/Tree" and slash is 4, which passes. "imports/Park" has
    // no slash and "imports/a/b/c" has a second one, so FileOf places both among the shipped
    // resources.
    std::size_t slash = rest.find('/');
    // Exactly a scene's folder and a file in it.
    return slash != std::string_view::npos && slash > 0 && slash + 1 < rest.size() &&
           rest.find('/', slash + 1) == std::string_view::npos;
}

// [SECTION] Loading, once a file

bool BuiltInResources::HasAny(const std::type_info& kind, std::string_view path,
                              const char* extension) {
    const std::string& assets = IsPlayerResource(path) ? Paths::DataPath() : Paths::AssetsPath();
    {
        std::lock_guard lock(TheCache().mutex);
        if (auto it = TheCache().loaded.find(KeyView{assets, std::type_index(kind), path});
            it != TheCache().loaded.end()) {
            // A null entry is a file that failed before, so the resource counts as absent even
            // though its file may exist.
            return it->second != nullptr;
        }
    }
    std::string file = FileOf(path, extension);
    return !file.empty() && Files::Exists(file);
}

std::shared_ptr<const void> BuiltInResources::LoadAny(const std::type_info& kind,
                                                      std::string_view path, const char* extension,
                                                      Decoder decode) {
    // A player's resource is cached per data directory.
    const std::string& assets = IsPlayerResource(path) ? Paths::DataPath() : Paths::AssetsPath();
    KeyView view{assets, std::type_index(kind), path};
    {
        std::lock_guard lock(TheCache().mutex);
        if (auto it = TheCache().loaded.find(view); it != TheCache().loaded.end()) {
            return it->second;
        }
    }
    std::string file = FileOf(path, extension);
    // Nothing is cached here, so a file that appears later is found by the next call.
    if (file.empty() || !Files::Exists(file)) {
        return nullptr;
    }
    std::string name(path);
    std::string error;
    {
        // Held through reading and decoding, so a file is decoded once even when several threads
        // ask together. The mutex is not recursive: a decoder must not load another resource.
        std::lock_guard lock(TheCache().mutex);
        // Another thread may have loaded it meanwhile.
        if (auto it = TheCache().loaded.find(view); it != TheCache().loaded.end()) {
            return it->second;
        }
        Key key{assets, std::type_index(kind), name};
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(file, bytes)) {
            error = "cannot read resource file " + file;
        } else {
            try {
                // Decoding comes before the key is moved, so when it throws the key is still whole
                // for the null entry below.
                std::shared_ptr<const void> loaded = decode(bytes, name);
                TheCache().loaded.emplace(std::move(key), loaded);
                return loaded;
            } catch (const std::exception& e) {
                error = "resource " + name + " (" + file + "): " + e.what();
            }
        }
        // A file that cannot be used is reported once, not at every use.
        TheCache().loaded.emplace(std::move(key), nullptr);
    }
    Log::Error(error); // outside the lock: a log capture may load resources
    return nullptr;
}

void BuiltInResources::ClearCache() {
    std::lock_guard lock(TheCache().mutex);
    TheCache().loaded.clear();
}

} // namespace ph
