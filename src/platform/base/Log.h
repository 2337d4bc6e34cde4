#pragma once
// The log: every line goes to standard error and, once a data directory is
// set, to "paintedherd.log" in it. Tests can capture lines to check them.

#include <functional>
#include <string>
#include <string_view>

namespace ph {

class Log {
public:
    enum class Level { Info, Warning, Error };

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(Level level, std::string_view message);

    // Opens (appending) the log file; an empty path closes it.
    static void SetFile(const std::string& path);
    // When false, nothing is written to standard error (the file still is). = true
    static void SetEcho(bool echo);

    // A capture sees every line until it is removed; returns an id for RemoveCapture.
    using Capture = std::function<void(Level, const std::string&)>;
    static int AddCapture(Capture capture);
    static void RemoveCapture(int id);
    // Back to the start of a process: no file, echo on, no captures.
    static void Reset();
};

} // namespace ph
