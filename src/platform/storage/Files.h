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
    // Creates `path` with the bytes, atomically and never over an existing file:
    // they go to a uniquely named temporary file beside it, are flushed, then
    // linked into place. Returns false (writing nothing) when `path` exists
    // already, also when another process created it meanwhile. Throws
    // std::runtime_error naming the file and operation on any other failure.
    static bool CreateNew(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // Reads a whole file; throws std::runtime_error naming the path on failure.
    static std::string ReadAllText(const std::string& path);
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace ph
