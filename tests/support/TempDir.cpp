/*
 * Makes a uniquely named directory, fills it on request and deletes it at the end.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ph::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "paintedherd-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    // A path starting with a slash would replace path_ altogether.
    std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace ph::test
