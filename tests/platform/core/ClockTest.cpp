// The clock: tick arithmetic of calendar dates, readings with a zone offset,
// the fixed clock of tests, and the system clock's local offset.

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace ph {
namespace {

using std::chrono::system_clock;

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::SetFixed(std::nullopt); }
};

TEST_F(ClockTest, CalendarDatesAndTicks) {
    struct Case {
        LocalDateTime date;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0}, Clock::kUnixEpochTicks},
        {{2000, 1, 1, 0, 0, 0}, 630822816000000000},
        {{1969, 12, 31, 23, 59, 59}, Clock::kUnixEpochTicks - Clock::kTicksPerSecond},
        {{2024, 2, 29, 12, 34, 56}, 638448068960000000},
        {{9999, 12, 31, 23, 59, 59}, 3155378975990000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Clock::TicksOf(c.date), c.ticks);
        EXPECT_EQ(Clock::DateTimeOf(c.ticks), c.date);
        // A fraction of a second is dropped, never rounded up.
        EXPECT_EQ(Clock::DateTimeOf(c.ticks + Clock::kTicksPerSecond - 1), c.date);
    }
}

TEST_F(ClockTest, InstantsAndTicks) {
    EXPECT_EQ(Clock::TicksOf(system_clock::time_point{}), Clock::kUnixEpochTicks);
    // Before 1970 sub-tick parts floor towards the past.
    EXPECT_EQ(Clock::TicksOf(system_clock::time_point{} - std::chrono::nanoseconds(1)),
              Clock::kUnixEpochTicks - 1);
    std::int64_t t = 630822816000000000 + 1234567;
    EXPECT_EQ(Clock::TicksOf(Clock::TimePointOf(t)), t);
    // Tick counts beyond the system clock's range clamp instead of overflowing.
    EXPECT_LT(Clock::TimePointOf(0), Clock::TimePointOf(Clock::kUnixEpochTicks));
    EXPECT_GT(Clock::TimePointOf(3155378975990000000), Clock::TimePointOf(t));
}

TEST_F(ClockTest, ReadingsCarryTheZoneOffset) {
    // Midnight of 2000-01-01 in a zone one hour ahead of UTC is 23:00 UTC the day before.
    ClockReading r = Clock::ReadingOf({2000, 1, 1, 0, 0, 0}, 3600);
    EXPECT_EQ(r.utcOffsetSeconds, 3600);
    EXPECT_EQ(r.LocalTicks(), 630822816000000000);
    EXPECT_EQ(r.UtcTicks(), 630822816000000000 - 3600 * Clock::kTicksPerSecond);
    EXPECT_EQ(r.Local(), (LocalDateTime{2000, 1, 1, 0, 0, 0}));
    EXPECT_EQ(Clock::DateTimeOf(r.UtcTicks()), (LocalDateTime{1999, 12, 31, 23, 0, 0}));

    ClockReading west = Clock::ReadingOf({2000, 1, 1, 0, 0, 0}, -(5 * 3600 + 1800));
    EXPECT_EQ(west.UtcTicks() - r.UtcTicks(), (5 * 3600 + 1800 + 3600) * Clock::kTicksPerSecond);
}

TEST_F(ClockTest, AFixedClockStandsStillUntilAdvanced) {
    ClockReading start = Clock::ReadingOf({2024, 3, 30, 22, 59, 0}, 3600);
    Clock::SetFixed(start);
    EXPECT_EQ(Clock::Now().utc, start.utc);
    EXPECT_EQ(Clock::Now().utcOffsetSeconds, 3600);

    Clock::Advance(3 * 3600 - 1);
    EXPECT_EQ(Clock::Now().Local(), (LocalDateTime{2024, 3, 31, 1, 58, 59}));
    Clock::Advance(-6 * 3600);
    EXPECT_EQ(Clock::Now().Local(), (LocalDateTime{2024, 3, 30, 19, 58, 59}));

    // Back on the system clock; Advance then shifts it.
    Clock::SetFixed(std::nullopt);
    auto drift = [] { return Clock::Now().utc - system_clock::now(); };
    EXPECT_LT(std::chrono::abs(drift()), std::chrono::seconds(5));
    Clock::Advance(86400);
    EXPECT_LT(std::chrono::abs(drift() - std::chrono::hours(24)), std::chrono::seconds(5));
    Clock::SetFixed(std::nullopt);
    EXPECT_LT(std::chrono::abs(drift()), std::chrono::seconds(5));
}

TEST_F(ClockTest, TheSystemClockReadsTheLocalZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    struct Case {
        const char* zone;
        std::int32_t offset;
    };
    // POSIX zone strings count the offset west of UTC.
    for (Case c : {Case{"UTC0", 0}, Case{"XXX-3", 3 * 3600}, Case{"YYY5:30", -(5 * 3600 + 1800)}}) {
        SCOPED_TRACE(c.zone);
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        ClockReading now = Clock::Now();
        EXPECT_EQ(now.utcOffsetSeconds, c.offset);
        EXPECT_EQ(now.LocalTicks() - now.UtcTicks(), c.offset * Clock::kTicksPerSecond);
    }
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

} // namespace
} // namespace ph
