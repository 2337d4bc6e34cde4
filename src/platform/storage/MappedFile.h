#pragma once
// A whole file mapped read-only into memory, for the time the object lives:
// large assets are parsed in place, without a copy into a buffer of our own.

#include <cstddef>
#include <string>

namespace ph {

class MappedFile {
public:
    // Maps the file; throws std::runtime_error naming the path when it cannot
    // be opened, is not a regular file or cannot be mapped. An empty file has
    // size 0 and a valid data pointer.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ph
