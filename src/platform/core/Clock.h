#pragma once
// The system clock: the current instant with the local zone's offset from UTC
// at that instant, and tick arithmetic for stored dates (100-nanosecond ticks
// counted from 0001-01-01 00:00:00 of the proleptic Gregorian calendar).
// Tests fix the clock (SetFixed) and move it (Advance).

#include <chrono>
#include <cstdint>
#include <optional>

namespace ph {

// A calendar date and wall-clock time, with no zone attached.
struct LocalDateTime {
    int year = 1;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalDateTime&) const = default;
};

struct ClockReading {
    std::chrono::system_clock::time_point utc;
    std::int32_t utcOffsetSeconds = 0; // local time minus UTC (+3600 one hour ahead of UTC)

    // Ticks of the instant in UTC, and of the local wall-clock time
    // (LocalTicks() = UtcTicks() + offset).
    std::int64_t UtcTicks() const;
    std::int64_t LocalTicks() const;
    // The local wall-clock date and time (sub-second part dropped).
    LocalDateTime Local() const;
};

class Clock {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;
    // 1970-01-01 00:00:00 in ticks.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    // The fixed reading when one is set (moved by Advance), else the system
    // clock with the local zone's offset at this instant; the real clock is
    // shifted by whatever Advance added while no reading was fixed.
    static ClockReading Now();
    // Fixes the clock at a reading (tests); nullopt returns to the system clock
    // and drops any shift made by Advance.
    static void SetFixed(std::optional<ClockReading> reading);
    // Moves the clock forwards (or backwards, with a negative value).
    static void Advance(double seconds);

    // [SECTION] Tick arithmetic
    // Ticks of an instant (sub-tick precision is floored).
    static std::int64_t TicksOf(std::chrono::system_clock::time_point instant);
    // The instant of a tick count. The system clock holds about 1678..2262;
    // tick counts outside that are clamped to its range.
    static std::chrono::system_clock::time_point TimePointOf(std::int64_t ticks);
    // Ticks of a calendar date and time, and back.
    static std::int64_t TicksOf(const LocalDateTime& dateTime);
    static LocalDateTime DateTimeOf(std::int64_t ticks);
    // A reading of the local wall-clock time `local` in a zone utcOffsetSeconds
    // ahead of UTC (tests and tools).
    static ClockReading ReadingOf(const LocalDateTime& local, std::int32_t utcOffsetSeconds);
    // The local zone's offset from UTC at an instant, in seconds.
    static std::int32_t LocalUtcOffsetSeconds(std::chrono::system_clock::time_point instant);
};

} // namespace ph
