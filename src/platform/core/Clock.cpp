/*
 * Supplies the current time and converts between instants, ticks and calendar dates. One
 * process-wide state, guarded by its mutex, holds either a fixed reading or a shift added to the
 * real clock. Ticks are the common form: a local date is reached by adding the zone offset to the
 * UTC ticks and splitting the sum into days and seconds.
 */
#include "platform/core/Clock.h"

#include <ctime>
#include <limits>
#include <mutex>

namespace ph {

namespace {

using std::chrono::system_clock;
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

struct ClockState {
    std::mutex mutex;
    std::optional<ClockReading> fixed;
    system_clock::duration shift{0}; // added to the real clock by Advance
};

ClockState& State() {
    static ClockState state;
    return state;
}

// Rounds towards minus infinity, where plain / rounds towards zero: -1 over kTicksPerDay gives -1,
// not 0, so an instant just before 1970 falls on the day before. b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// [SECTION] Readings

std::int64_t ClockReading::UtcTicks() const {
    return Clock::TicksOf(utc);
}

std::int64_t ClockReading::LocalTicks() const {
    return UtcTicks() + std::int64_t{utcOffsetSeconds} * Clock::kTicksPerSecond;
}

LocalDateTime ClockReading::Local() const {
    return Clock::DateTimeOf(LocalTicks());
}

ClockReading Clock::Now() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.fixed) {
        return *s.fixed;
    }
    system_clock::time_point now = system_clock::now() + s.shift;
    // The offset is looked up for the shifted instant, so an Advance across a daylight-saving
    // change is reflected.
    return {now, LocalUtcOffsetSeconds(now)};
}

void Clock::SetFixed(std::optional<ClockReading> reading) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    s.fixed = reading;
    s.shift = system_clock::duration{0};
}

void Clock::Advance(double seconds) {
    auto delta =
        std::chrono::duration_cast<system_clock::duration>(std::chrono::duration<double>(seconds));
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.fixed) {
        // Only the instant moves; the fixed reading keeps the offset it was given.
        s.fixed->utc += delta;
    } else {
        s.shift += delta;
    }
}

std::int32_t Clock::LocalUtcOffsetSeconds(system_clock::time_point instant) {
    std::time_t t = system_clock::to_time_t(instant);
    std::tm local{};
    if (!::localtime_r(&t, &local)) {
        // When the conversion fails, local time is taken to be UTC.
        return 0;
    }
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

// [SECTION] Tick arithmetic

std::int64_t Clock::TicksOf(system_clock::time_point instant) {
    // floor, not duration_cast, keeps instants before 1970 in order: 1 ns before it is tick -1,
    // not tick 0.
    auto sinceUnix = std::chrono::floor<Ticks>(instant.time_since_epoch());
    return kUnixEpochTicks + sinceUnix.count();
}

system_clock::time_point Clock::TimePointOf(std::int64_t ticks) {
    using Rep = system_clock::duration::rep;
    // Ticks of the system clock's range, in 100 ns units relative to 1970. A
    // clock finer than a tick (nanoseconds, libstdc++) reaches fewer ticks than
    // it has units; a coarser one (microseconds, libc++ as in the browser
    // build) reaches every tick.
    constexpr std::int64_t limit = [] {
        constexpr std::intmax_t unitsPerSecond = system_clock::duration::period::den;
        constexpr std::intmax_t ticksPerSecond = Ticks::period::den;
        if constexpr (unitsPerSecond >= ticksPerSecond) {
            // With a nanosecond clock there are 100 units to a tick, so the limit is the largest
            // Rep divided by 100, and the conversion back cannot overflow.
            return static_cast<std::int64_t>(std::numeric_limits<Rep>::max() /
                                             (unitsPerSecond / ticksPerSecond));
        } else {
            return std::numeric_limits<std::int64_t>::max();
        }
    }();
    std::int64_t sinceUnix = ticks - kUnixEpochTicks;
    if (sinceUnix > limit) {
        sinceUnix = limit;
    } else if (sinceUnix < -limit) {
        sinceUnix = -limit;
    }
    return system_clock::time_point(
        std::chrono::duration_cast<system_clock::duration>(Ticks(sinceUnix)));
}

std::int64_t Clock::TicksOf(const LocalDateTime& d) {
    using namespace std::chrono;
    // The month must be 1 to 12, but a day past the month's end runs on into the next: 31 April
    // becomes 1 May.
    year_month_day date{year{d.year}, month{static_cast<unsigned>(d.month)},
                        day{static_cast<unsigned>(d.day)}};
    std::int64_t daysSinceUnix = sys_days(date).time_since_epoch().count();
    std::int64_t seconds = std::int64_t{d.hour} * 3600 + std::int64_t{d.minute} * 60 + d.second;
    return kUnixEpochTicks + daysSinceUnix * kTicksPerDay + seconds * kTicksPerSecond;
}

LocalDateTime Clock::DateTimeOf(std::int64_t ticks) {
    using namespace std::chrono;
    std::int64_t sinceUnix = ticks - kUnixEpochTicks;
    std::int64_t dayCount = FloorDiv(sinceUnix, kTicksPerDay);
    // The floored day leaves a remainder from 0 to 86399 seconds. One second before 1970 is
    // -10,000,000 ticks, which gives day -1 and second 86399, or 23:59:59.
    std::int64_t secondOfDay = (sinceUnix - dayCount * kTicksPerDay) / kTicksPerSecond;
    year_month_day date{sys_days{days{dayCount}}};
    LocalDateTime out;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.hour = static_cast<int>(secondOfDay / 3600);
    out.minute = static_cast<int>(secondOfDay / 60 % 60);
    out.second = static_cast<int>(secondOfDay % 60);
    return out;
}

ClockReading Clock::ReadingOf(const LocalDateTime& local, std::int32_t utcOffsetSeconds) {
    // Local time minus the offset is UTC: 12:00 at +3600 is 11:00 UTC.
    std::int64_t utcTicks = TicksOf(local) - std::int64_t{utcOffsetSeconds} * kTicksPerSecond;
    return {TimePointOf(utcTicks), utcOffsetSeconds};
}

} // namespace ph
