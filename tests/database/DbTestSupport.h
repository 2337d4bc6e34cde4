#pragma once
// Helpers of the database tests: a capture of the debug log and a file
// reader. Scratch directories come from support/TempDir.h.

#include "platform/base/Log.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ph::dbtest {

// Collects the debug log's lines while alive, with the echo to stderr off.
class LogCapture {
public:
    struct Line {
        Log::Level level;
        std::string text;
    };

    LogCapture() {
        Log::SetEcho(false);
        id_ = Log::AddCapture([this](Log::Level level, const std::string& text) {
            lines.push_back({level, text});
        });
    }
    ~LogCapture() {
        Log::RemoveCapture(id_);
        Log::SetEcho(true);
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
            if (line.level == Log::Level::Error) {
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

} // namespace ph::dbtest
