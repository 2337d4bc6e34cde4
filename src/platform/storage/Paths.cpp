/*
 * Keeps two process-wide directory strings in function-local statics, built on first use. Setters
 * trim the path before storing it, and getters return references to the same strings, so a held
 * reference sees later changes. The default path is only computed here; it takes effect once
 * passed to SetDataPath.
 */
#include "platform/storage/Paths.h"

#include "platform/base/Log.h"

#include <cstdlib>
#include <filesystem>

namespace ph {

namespace {
std::string& DataPathStorage() {
    static std::string path;
    return path;
}
std::string& AssetsPathStorage() {
    static std::string path;
    return path;
}
// "/data//" becomes "/data", while "/" stays as it is because the last character is never removed.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}
} // namespace

const std::string& Paths::DataPath() {
    return DataPathStorage();
}

void Paths::SetDataPath(const std::string& path) {
    DataPathStorage() = WithoutTrailingSlash(path);
    std::error_code ec;
    // The error_code form reports failure without throwing; the path stays set even then.
    std::filesystem::create_directories(DataPathStorage(), ec);
    if (ec) {
        Log::Error("cannot create the data directory " + DataPathStorage() + ": " + ec.message());
    }
}

const std::string& Paths::AssetsPath() {
    return AssetsPathStorage();
}

void Paths::SetAssetsPath(const std::string& path) {
    AssetsPathStorage() = WithoutTrailingSlash(path);
}

void Paths::Reset() {
    DataPathStorage().clear();
    AssetsPathStorage().clear();
}

// A variable set to an empty string counts as unset. Without any of the three, the result is
// relative to the working directory.
std::string Paths::DefaultDataPath() {
    if (const char* dir = std::getenv("PAINTEDHERD_DATA_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/paintedherd";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home) + "/.local/share/paintedherd";
    }
    return "./paintedherd-data";
}

} // namespace ph
