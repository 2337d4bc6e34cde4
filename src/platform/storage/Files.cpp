#include "platform/storage/Files.h"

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
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// [SECTION] Writing

namespace {
// Writes all of `size` bytes to `fd`; false with errno set.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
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
    std::string dir = std::filesystem::path(path).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void WriteAtomic(const std::string& path, const char* data, std::size_t size) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
    }
    if (!WriteAll(fd, data, size)) {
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
    if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
        return false;
    }
    std::string temp = path + ".new-XXXXXX";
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
    // link() refuses an existing target, so a file that appeared meanwhile stays.
    int rc = ::link(temp.c_str(), path.c_str());
    int err = errno;
    ::unlink(temp.c_str());
    if (rc != 0) {
        if (err == EEXIST) {
            return false;
        }
        throw std::runtime_error("cannot link " + temp + " to " + path + ": " + std::strerror(err));
    }
    SyncDirectoryOf(path);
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
    out.resize(expected + 1);
    std::size_t size = 0;
    for (;;) {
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
