#include "platform/storage/DataDirectoryLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ph {

namespace {
[[noreturn]] void Fail(const std::string& what, int err) {
    throw std::runtime_error(what + ": " + std::strerror(err));
}

// The process id the holder wrote into the lock file ("?" when unreadable).
std::string HolderOf(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) {
        pid.pop_back();
    }
    return pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos ? "?" : pid;
}
} // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::Acquire(const std::string& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        throw std::runtime_error("cannot create the data directory " + directory + ": " +
                                 ec.message());
    }
    // A probe file: the lock file may be writable in a directory that is not.
    // Unnamed (O_TMPFILE) where the file system has them: the same checks of
    // the directory (permission, a read-only mount, a free inode) without
    // an entry made and removed again; else a named one.
    int probeFd = -1;
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__) // the browser's file system: named
    probeFd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const bool unnamed =
        probeFd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL);
#else
    const bool unnamed = false;
#endif
    std::string probe;
    if (!unnamed) {
        probe = directory + "/.paintedherd-probe-XXXXXX";
        probeFd = ::mkstemp(probe.data());
    }
    if (probeFd < 0) {
        Fail("cannot write in the data directory " + directory, errno);
    }
    bool probeWritten = ::write(probeFd, "x", 1) == 1;
    int probeErr = errno;
    ::close(probeFd);
    if (!probe.empty()) {
        ::unlink(probe.c_str());
    }
    if (!probeWritten) {
        Fail("cannot write in the data directory " + directory, probeErr);
    }

    std::string path = directory + "/" + kFileName;
    // Never through a symbolic link: the pid would be written wherever it points.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        if (err == ELOOP) {
            throw std::runtime_error("the lock file " + path +
                                     " is a symbolic link, which is not written through; "
                                     "remove it");
        }
        Fail("cannot open the lock file " + path, err);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            std::string holder = HolderOf(fd);
            ::close(fd);
            throw std::runtime_error("the data directory " + directory +
                                     " is in use by another paintedherd (process " + holder +
                                     "); one player per data directory");
        }
        ::close(fd);
        Fail("cannot lock " + path, err);
    }
    // Written over the last holder's, then cut to its length: never cut to
    // nothing first, which makes the file system write out the old bytes at
    // once (its guard for files rewritten by truncation), a millisecond a start.
    std::string pid = std::to_string(::getpid()) + "\n";
    struct stat st {};
    if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()) ||
        ::fstat(fd, &st) != 0 ||
        (st.st_size > static_cast<off_t>(pid.size()) &&
         ::ftruncate(fd, static_cast<off_t>(pid.size())) != 0)) {
        int err = errno;
        ::close(fd);
        Fail("cannot write the lock file " + path, err);
    }
    return std::unique_ptr<DataDirectoryLock>(new DataDirectoryLock(fd));
}

DataDirectoryLock::~DataDirectoryLock() {
    ::close(fd_); // releases the lock; the file stays for the next run
}

} // namespace ph
