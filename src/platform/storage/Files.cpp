/*
 * Reads, writes, creates and moves whole files through POSIX calls. Writes go to a temporary file
 * beside the target, are flushed, and only then take the target's name, after which the directory
 * is flushed too. Overwriting uses a plain rename that replaces the old file; creating goes
 * through MoveNoReplace, which refuses an existing name. Failures of writing, moving and reading
 * throw std::runtime_error, while a name already taken is a false result.
 */
#include "platform/storage/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ph {

// [SECTION] Existence and removal

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void Files::Remove(const std::string& path) {
    // The error is dropped: a missing file or a failed removal goes unreported.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// [SECTION] Writing

namespace {
// Writes all of `size` bytes to `fd`; false with errno set.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        // write may take fewer bytes than asked; the loop goes on from where it stopped, and
        // repeats a call that a signal interrupted.
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Flushes the directory entry of a file just renamed or linked into place.
void SyncDirectoryOf(const std::string& path) {
    // A bare file name has no parent path, so "." is opened instead. A directory that cannot be
    // opened is skipped without an error, as the file already has its name by then.
    std::string dir = std::filesystem::path(path).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// CreateNew's temporary files: "<path>.new-" and mkstemp's six characters.
constexpr const char* kNewSuffix = ".new-";

// Readers of the path find either the old contents or the complete new ones, since rename swaps
// the name in one step. The flush must come before the rename, or a crash could leave the name on
// incomplete data. A leftover .tmp file is truncated and reused.
void WriteAtomic(const std::string& path, const char* data, std::size_t size) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
    }
    if (!WriteAll(fd, data, size)) {
        // Saved first, because close and unlink may change errno.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + temp + ": " + std::strerror(err));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot flush " + temp + ": " + std::strerror(err));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot rename " + temp + " to " + path + ": " +
                                 std::strerror(err));
    }
    SyncDirectoryOf(path);
}
} // namespace

bool Files::CreateNew(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // symlink_status does not follow links, so a link whose target is missing also counts as a
    // taken name.
    if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
        return false;
    }
    // mkstemp replaces the six X's in place, so temp then holds the real name.
    std::string temp = path + kNewSuffix + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file beside " + path + ": " +
                                 std::strerror(errno));
    }
    ::fchmod(fd, 0644); // mkstemp's file is the owner's only
    if (!WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
        ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot write " + temp + ": " + std::strerror(err));
    }
    ::close(fd);
    bool moved = false;
    try {
        moved = MoveNoReplace(temp, path); // a file that appeared meanwhile stays
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    if (!moved) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectoryOf(path);
    return true;
}

// For "a/b.db" the prefix is "b.db.new-", nine characters, so plain files with 15-character names
// that begin with it are removed. A directory that cannot be opened yields an empty list. This
// must not run while a CreateNew for the same path is under way, because its temporary matches
// too.
std::vector<std::string> Files::RemoveLeftoverTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path file(path);
    std::string prefix = file.filename().string() + kNewSuffix;
    std::vector<std::string> removed;
    std::error_code ec;
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        // mkstemp's six characters after the prefix, and a plain file.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            entry.is_symlink(ec) || !entry.is_regular_file(ec)) {
            continue;
        }
        if (::unlink(entry.path().c_str()) == 0) {
            removed.push_back(entry.path().string());
        }
    }
    return removed;
}

// [SECTION] Moving without replacing

namespace {
std::atomic<Files::MoveWay> gFirstMoveWay{Files::MoveWay::HardLink};

// The errors by which a file system says it cannot move this way at all.
bool WayUnsupported(int err) {
    // These errors make MoveNoReplace go on to its next way; others, apart from a taken name, end
    // the move with an exception.
    return err == EINVAL || err == EPERM || err == EMLINK || err == ENOSYS || err == EXDEV ||
           err == ENOTSUP;
}

[[noreturn]] void MoveFailed(const char* how, const std::string& from, const std::string& to,
                             int err) {
    throw std::runtime_error(std::string("cannot ") + how + " " + from + " to " + to + ": " +
                             std::strerror(err));
}
} // namespace

void Files::SetFirstMoveWay(MoveWay way) {
    gFirstMoveWay = way;
}

// Tries up to three ways, starting at the one set: link then unlink, a rename that refuses an
// existing target, and a check followed by a plain rename. A taken name ends it with false at
// whichever way finds it.
bool Files::MoveNoReplace(const std::string& from, const std::string& to) {
    MoveWay way = gFirstMoveWay;
    if (way == MoveWay::HardLink) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            // Both names refer to the same file here; if the old one cannot be removed, the
            // exception leaves the new one in place.
            if (::unlink(from.c_str()) != 0) {
                int err = errno;
                throw std::runtime_error("cannot remove " + from + " once linked to " + to + ": " +
                                         std::strerror(err));
            }
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        if (!WayUnsupported(errno)) {
            MoveFailed("link", from, to, errno);
        }
        way = MoveWay::RenameNoReplace;
    }
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (way == MoveWay::RenameNoReplace) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        if (!WayUnsupported(errno)) {
            MoveFailed("rename", from, to, errno);
        }
    }
#endif
    // Also reached directly on platforms without RENAME_NOREPLACE, where the block above is not
    // compiled.
    if (std::filesystem::exists(std::filesystem::symlink_status(to))) {
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        MoveFailed("rename", from, to, errno);
    }
    return true;
}

void Files::WriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteAtomic(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Files::WriteAllText(const std::string& path, const std::string& text) {
    WriteAtomic(path, text.data(), text.size());
}

// [SECTION] Reading

namespace {
// Reads the whole file into `out` (resized to what was read): one read of the
// size fstat gives, more when the file grew meanwhile or does not know its size.
template <class Buffer> void ReadWhole(const std::string& path, Buffer& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    struct stat info {};
    std::size_t expected =
        ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // The extra byte lets the end be seen without growing: a 100-byte file gets a 101-byte buffer,
    // the first read fills 100, and the second has one byte of room and returns 0.
    out.resize(expected + 1);
    std::size_t size = 0;
    for (;;) {
        // Must come before the read, since a read into no room returns 0 and would pass for the
        // end of the file. With a reported size of 0 the buffer starts at 1 byte and grows to
        // 4098.
        if (size == out.size()) {
            out.resize(out.size() * 2 + 4096);
        }
        ssize_t n = ::read(fd, out.data() + size, out.size() - size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot read " + path + ": " + std::strerror(err));
        }
        if (n == 0) {
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the spare room, including the extra byte, so an empty file gives an empty buffer.
    out.resize(size);
}
} // namespace

std::string Files::ReadAllText(const std::string& path) {
    std::string text;
    ReadWhole(path, text);
    return text;
}

std::vector<std::uint8_t> Files::ReadAllBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadWhole(path, bytes);
    return bytes;
}

} // namespace ph
