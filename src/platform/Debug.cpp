/*
 * Sends each log line to standard error, the log file and the registered captures. Log, LogWarning
 * and LogError all end in Write, which picks the prefix and does the output. The settings live in
 * one process-wide LogState, and its mutex is held whenever they are read or changed.
 */
#include "platform/Debug.h"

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
    std::map<int, Debug::Capture> captures;
};
// Built on first use, so logging also works while other static objects are being constructed.
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(Debug::Level level) {
    switch (level) {
    case Debug::Level::Warning:
        return "[warning] ";
    case Debug::Level::Error:
        return "[error] ";
    default:
        return "";
    }
}
} // namespace

void Debug::Log(std::string_view message) {
    Write(Level::Info, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(Level::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(Level::Error, message);
}

void Debug::Write(Level level, std::string_view message) {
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
            // Flushed line by line, so what was logged before a crash is in the file.
            std::fflush(s.file);
        }
        // Captures run from a copy after the lock is released: one that calls RemoveCapture would
        // otherwise deadlock on the non-recursive mutex.
        captures = s.captures;
    }
    for (auto& [id, capture] : captures) {
        capture(level, std::string(message));
    }
}

void Debug::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (!path.empty()) {
        // If opening fails, file stays null and Write skips it.
        s.file = std::fopen(path.c_str(), "a");
    }
}

void Debug::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

int Debug::AddCapture(Capture capture) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextCapture++;
    s.captures[id] = std::move(capture);
    return id;
}

void Debug::RemoveCapture(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(id);
}

} // namespace ph
