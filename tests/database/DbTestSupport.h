#pragma once
// Helpers of the database tests: a scratch directory removed afterwards, a
// capture of the debug log, and small file helpers.

#include "platform/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ph::test {

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ph-db-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path_ = buffer.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Collects the debug log's lines while alive, with the echo to stderr off.
class LogCapture {
public:
    struct Line {
        Debug::Level level;
        std::string text;
    };

    LogCapture() {
        Debug::SetEcho(false);
        id_ = Debug::AddCapture(
            [this](Debug::Level level, const std::string& text) { lines.push_back({level, text}); });
    }
    ~LogCapture() {
        Debug::RemoveCapture(id_);
        Debug::SetEcho(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Line& line : lines) {
            texts.push_back(line.text);
        }
        return texts;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const Line& line : lines) {
            if (line.level == Debug::Level::Error) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    std::vector<Line> lines;

private:
    int id_ = 0;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace ph::test
