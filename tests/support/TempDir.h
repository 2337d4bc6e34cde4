#pragma once
// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes away.

#include <string>

namespace ph::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes a file below the directory, creating folders on the way.
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::string path_;
};

} // namespace ph::test
