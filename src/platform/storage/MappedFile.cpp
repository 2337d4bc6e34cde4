/*
 * Holds one regular file as a private read-only mapping. The constructor opens, checks and maps
 * it, and the destructor unmaps it. A nonzero size_ is what marks data_ as a real mapping.
 */
#include "platform/storage/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ph {

namespace {
// Gives an empty file a non-null data pointer, since mmap refuses a length of 0.
const unsigned char kNoBytes[1] = {0};
} // namespace

MappedFile::MappedFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error("cannot read " + path + ": " +
                                 (S_ISREG(info.st_mode) ? std::strerror(err) : "not a file"));
    }
    size_ = static_cast<std::size_t>(info.st_size);
    data_ = kNoBytes;
    if (size_ > 0) {
        // Populated at once: the whole file is about to be read.
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) {
            // Saved first because close may change errno. The destructor does not run after a
            // throwing constructor, so the descriptor is closed by hand.
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot map " + path + ": " + std::strerror(err));
        }
        data_ = static_cast<const unsigned char*>(map);
    }
    ::close(fd); // the mapping stays valid without the descriptor
}

MappedFile::~MappedFile() {
    // kNoBytes was never mapped and must not reach munmap.
    if (size_ > 0) {
        ::munmap(const_cast<unsigned char*>(data_), size_);
    }
}

} // namespace ph
