#pragma once
// The log: every line goes to standard error and, once a data directory is
// set, to "paintedherd.log" in it. Tests can capture lines to check them.
//
// - A warning or error written before in this run is not written again: it is
//   counted, written with its count at 10, 100, 1000, … ("… (100 times so
//   far)"), and the repeats not yet reported are written with their number
//   ("… (repeated 7 more times)") when the file is changed or closed. Captures
//   see every line.
// - The file is rotated: once it reaches its size limit (at opening or while
//   writing) it becomes "paintedherd.log.1", replacing the one before, and a
//   new file is started.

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

    // Opens (appending) the log file; an empty path closes it. Either way the
    // counts of repeats not reported yet are written first. A file that cannot
    // be opened, a symbolic link included (never followed), is logged as an
    // error and the lines go to standard error and the captures only.
    static void SetFile(const std::string& path);
    static constexpr long long kDefaultMaxFileBytes = 4 * 1024 * 1024;
    // The size at which the file is rotated. = kDefaultMaxFileBytes
    static void SetMaxFileBytes(long long bytes);
    // When false, nothing is written to standard error (the file still is). = true
    static void SetEcho(bool echo);

    // A capture sees every line until it is removed; returns an id for RemoveCapture.
    using Capture = std::function<void(Level, const std::string&)>;
    static int AddCapture(Capture capture);
    static void RemoveCapture(int id);
    // Back to the start of a process: no file, echo on, no captures, the
    // default size limit, no repeats counted.
    static void Reset();
};

} // namespace ph
