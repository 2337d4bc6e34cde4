#include "platform/base/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace ph {

namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool echo = true;
    int nextCapture = 1;
    std::map<int, Log::Capture> captures;
};
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(Log::Level level) {
    switch (level) {
    case Log::Level::Warning:
        return "[warning] ";
    case Log::Level::Error:
        return "[error] ";
    default:
        return "";
    }
}
} // namespace

void Log::Info(std::string_view message) {
    Write(Level::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(Level::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(Level::Error, message);
}

void Log::Write(Level level, std::string_view message) {
    LogState& s = State();
    std::string line = std::string(Prefix(level)) + std::string(message);
    std::map<int, Capture> captures;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        if (s.file) {
            std::fprintf(s.file, "%s\n", line.c_str());
            std::fflush(s.file);
        }
        captures = s.captures;
    }
    for (auto& [id, capture] : captures) {
        capture(level, std::string(message));
    }
}

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (!path.empty()) {
        s.file = std::fopen(path.c_str(), "a");
    }
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::Reset() {
    SetFile("");
    SetEcho(true);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.clear();
}

int Log::AddCapture(Capture capture) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextCapture++;
    s.captures[id] = std::move(capture);
    return id;
}

void Log::RemoveCapture(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(id);
}

} // namespace ph
