#pragma once
// One player per data directory: a run holds an exclusive lock on the file
// "paintedherd.lock" in its data directory from start to exit, so that a
// second instance on the same directory cannot interleave rows with it or copy
// a database over one that is open. The lock is the operating system's
// (flock), so it goes with the process however the process ends, kill -9
// included; the file holds the owner's process id for the message of the next.

#include <memory>
#include <string>

namespace ph {

class DataDirectoryLock {
public:
    static constexpr const char* kFileName = "paintedherd.lock";

    // Creates the directory when missing, checks that a file can be written in
    // it and takes the lock. Throws std::runtime_error saying why not: the
    // directory cannot be created or written (with the system's reason), or
    // "the data directory D is in use by another paintedherd (process N)", or
    // the lock file is a symbolic link (never followed).
    static std::unique_ptr<DataDirectoryLock> Acquire(const std::string& directory);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    explicit DataDirectoryLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace ph
