#pragma once
// Small file operations of the data directory.

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

class Files {
public:
    static bool Exists(const std::string& path);
    // Writes the bytes to a temporary file beside `path`, flushes it to disk and
    // renames it into place, so a crash never leaves a torn file at `path`.
    // Throws std::runtime_error naming the path on failure.
    static void WriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    static void WriteAllText(const std::string& path, const std::string& text);
    // Reads a whole file; throws std::runtime_error naming the path on failure.
    static std::string ReadAllText(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace ph
