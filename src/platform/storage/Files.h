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
    // they go to a uniquely named temporary file beside it ("<path>.new-XXXXXX"),
    // are flushed, then moved into place with MoveNoReplace. Returns false
    // (writing nothing) when `path` exists already, also when another process
    // created it meanwhile. Throws std::runtime_error naming the file and
    // operation on any other failure.
    static bool CreateNew(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // Removes the temporary files that a CreateNew(path) ended midway (a kill, a
    // power cut) left beside `path`; only regular files of that name form.
    // Returns the names removed. Call it only while no other process can be
    // creating `path` (the data directory's lock held).
    static std::vector<std::string> RemoveLeftoverTemporaries(const std::string& path);

    // Renames `from` to `to` on the same file system, never replacing an
    // existing `to`: false (nothing moved) when `to` exists. The first way
    // that the file system supports is taken:
    //  - HardLink: link() then unlink() of `from` (link refuses an existing name);
    //  - RenameNoReplace: renameat2 with RENAME_NOREPLACE (Linux);
    //  - CheckThenRename: rename() after seeing that `to` does not exist, for a
    //    file system with neither (the browser's has no hard links); a name that
    //    appears between the check and the rename is replaced.
    // Throws std::runtime_error naming both paths on any other failure.
    static bool MoveNoReplace(const std::string& from, const std::string& to);
    enum class MoveWay { HardLink, RenameNoReplace, CheckThenRename };
    // The first way MoveNoReplace tries (= HardLink); tests start later to
    // check the fallbacks. A process-wide service (platform/Services.h).
    static void SetFirstMoveWay(MoveWay way);
    // Reads a whole file; throws std::runtime_error naming the path on failure.
    static std::string ReadAllText(const std::string& path);
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace ph
