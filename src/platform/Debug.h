#pragma once
// Debug log: every line goes to standard error and, once a data directory is
// set, to "paintedherd.log" in it. Tests can capture lines to check them.

#include <functional>
#include <string>
#include <string_view>

namespace ph {

class Debug {
public:
    enum class Level { Info, Warning, Error };

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(Level level, std::string_view message);

    // Opens (appending) the log file; an empty path closes it.
    static void SetLogFile(const std::string& path);
    // When false, nothing is written to standard error (the file still is). = true
    static void SetEcho(bool echo);

    // A capture sees every line until it is removed; returns an id for RemoveCapture.
    using Capture = std::function<void(Level, const std::string&)>;
    static int AddCapture(Capture capture);
    static void RemoveCapture(int id);
};

} // namespace ph
