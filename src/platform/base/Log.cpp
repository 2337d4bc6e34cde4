#include "platform/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

namespace ph {

namespace {

// [SECTION] State and output

// Warnings and errors seen this run, for collapsing repeats; bounded so that
// a stream of distinct messages cannot grow it without end.
constexpr std::size_t kMaxTrackedMessages = 1000;

struct Repeat {
    long suppressed = 0; // repeats not written yet
    long total = 1;      // times seen
    long nextReport = 10;
};

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    long long fileBytes = 0;
    long long maxFileBytes = Log::kDefaultMaxFileBytes;
    bool echo = true;
    int nextCapture = 1;
    std::map<int, Log::Capture> captures;
    std::map<std::string, Repeat> repeats; // key: prefix + message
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

// Opens s.path for appending, never through a symbolic link (a link planted
// at the log's name would have the game write wherever it points). Returns
// why it could not be opened, "" when it was.
std::string OpenFile(LogState& s) {
    std::error_code ec;
    auto status = std::filesystem::symlink_status(s.path, ec);
    std::uintmax_t size = 0;
    if (!ec && std::filesystem::is_regular_file(status)) {
        size = std::filesystem::file_size(s.path, ec);
        if (!ec && static_cast<long long>(size) >= s.maxFileBytes) {
            // The previous log moves to ".1", replacing the one before it.
            std::filesystem::rename(s.path, s.path + ".1", ec);
            size = 0;
        }
    }
    s.fileBytes = ec ? 0 : static_cast<long long>(size);
    int fd = ::open(s.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        return "cannot open the log file " + s.path + ": " +
               (err == ELOOP ? std::string("it is a symbolic link, which is not written through")
                             : std::string(std::strerror(err))) +
               "; the log goes to standard error only";
    }
    s.file = ::fdopen(fd, "a");
    if (!s.file) {
        int err = errno;
        ::close(fd);
        return "cannot open the log file " + s.path + ": " + std::strerror(err);
    }
    return {};
}

void Emit(LogState& s, const std::string& line) {
    if (s.echo) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
        s.fileBytes += static_cast<long long>(line.size()) + 1;
        if (s.fileBytes >= s.maxFileBytes) {
            std::fclose(s.file);
            s.file = nullptr;
            if (std::string problem = OpenFile(s); !problem.empty()) {
                std::fprintf(stderr, "[error] %s\n", problem.c_str());
            }
        }
    }
}

// Writes the counts of repeats not reported yet and forgets them.
void FlushRepeats(LogState& s) {
    for (auto& [line, repeat] : s.repeats) {
        if (repeat.suppressed > 0) {
            Emit(s, line + " (repeated " + std::to_string(repeat.suppressed) + " more times)");
        }
    }
    s.repeats.clear();
}

} // namespace

// [SECTION] Writing lines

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
        auto it = level == Level::Info ? s.repeats.end() : s.repeats.find(line);
        if (it != s.repeats.end()) {
            // A repeat: counted, and written with its count at 10, 100, 1000, …
            Repeat& r = it->second;
            ++r.total;
            ++r.suppressed;
            if (r.total >= r.nextReport) {
                Emit(s, line + " (" + std::to_string(r.total) + " times so far)");
                r.suppressed = 0;
                r.nextReport *= 10;
            }
        } else {
            if (level != Level::Info && s.repeats.size() < kMaxTrackedMessages) {
                s.repeats.emplace(line, Repeat{});
            }
            Emit(s, line);
        }
        captures = s.captures;
    }
    for (auto& [id, capture] : captures) {
        capture(level, std::string(message));
    }
}

// [SECTION] Where lines go: file, echo and captures

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::string problem;
    {
        std::lock_guard lock(s.mutex);
        FlushRepeats(s);
        if (s.file) {
            std::fclose(s.file);
            s.file = nullptr;
        }
        s.path = path;
        if (!path.empty()) {
            problem = OpenFile(s);
        }
    }
    if (!problem.empty()) {
        Error(problem);
    }
}

void Log::SetMaxFileBytes(long long bytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.maxFileBytes = bytes;
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::Reset() {
    SetFile("");
    SetEcho(true);
    SetMaxFileBytes(kDefaultMaxFileBytes);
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
