// The stored "StartTime" value: its bit layout, the decimal text, and the
// clock readings it is written from (tick arithmetic itself is Clock's).

#include "database/StartTime.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

// A stored value keeps the UTC tick count in its low 62 bits and a kind in its top two, so these
// tests check both parts separately as well as the round trip.
class StartTimeTest : public ::testing::Test {
protected:
    // Clock's fixed reading outlives a test object, so it is cleared after each test, even one
    // stopped early by a failed ASSERT.
    void TearDown() override { Clock::SetFixed(std::nullopt); }
};

TEST_F(StartTimeTest, MillenniumAtUtcIsTheKnownValue) {
    std::int64_t local = Clock::TicksOf(LocalDateTime{2000, 1, 1});
    EXPECT_EQ(local, 630822816000000000);
    // Kind 2 sets the top bit, which as a signed number subtracts 2^63: 630822816000000000 -
    // 9223372036854775808 = -8592549220854775808.
    std::int64_t value = StartTime::Encode(local, 0);
    EXPECT_EQ(StartTime::ToText(value), "-8592549220854775808");
    EXPECT_EQ(StartTime::DecodeUtcTicks(value), 630822816000000000);
    EXPECT_EQ(StartTime::FromText("-8592549220854775808"), value);
    EXPECT_EQ(StartTime::Encode(Clock::ReadingOf({2000, 1, 1}, 0)), value);
}

TEST_F(StartTimeTest, StoresTheUtcInstantWhateverTheZone) {
    std::int64_t utc = Clock::TicksOf(LocalDateTime{2024, 3, 31, 1, 30});
    struct Case {
        std::int32_t offsetSeconds;
        LocalDateTime local;
    };
    // One instant on three clocks: 01:30 at UTC, 10:30 at +9:00, and 20:00 the evening before at
    // -5:30. Encode subtracts the offset, so all three must give the same ticks.
    for (Case c : {Case{0, {2024, 3, 31, 1, 30}}, Case{9 * 3600, {2024, 3, 31, 10, 30}},
                   Case{-(5 * 3600 + 1800), {2024, 3, 30, 20, 0}}}) {
        SCOPED_TRACE(c.offsetSeconds);
        std::int64_t value = StartTime::Encode(Clock::TicksOf(c.local), c.offsetSeconds);
        EXPECT_LT(value, 0);
        EXPECT_EQ(static_cast<std::uint64_t>(value) >> 62, 2u);
        EXPECT_EQ(StartTime::DecodeUtcTicks(value), utc);
        EXPECT_EQ(StartTime::Encode(Clock::ReadingOf(c.local, c.offsetSeconds)), value);
    }
}

TEST_F(StartTimeTest, NegativeUtcTicksWrapAndDecodeBack) {
    // Midnight of 0001-01-01 in a zone one hour ahead of UTC lies before tick 0.
    std::int64_t value = StartTime::Encode(0, 3600);
    // The 62-bit field has no sign, so minus 3600 seconds is held as kTicksCeiling minus 3600
    // seconds, and decoding has to bring it back below zero.
    EXPECT_EQ(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << 62) - 1),
              static_cast<std::uint64_t>(StartTime::kTicksCeiling - 3600 * Clock::kTicksPerSecond));
    EXPECT_EQ(StartTime::DecodeUtcTicks(value), -3600 * Clock::kTicksPerSecond);
}

TEST_F(StartTimeTest, TheFixedClocksReadingRoundTrips) {
    ClockReading fixed = Clock::ReadingOf({2024, 2, 29, 23, 15, 7}, 8 * 3600);
    Clock::SetFixed(fixed);
    auto decoded = StartTime::DecodeUtcTicks(StartTime::Encode(Clock::Now()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, fixed.UtcTicks());
    EXPECT_EQ(Clock::TimePointOf(*decoded), fixed.utc);
}

TEST_F(StartTimeTest, RejectsTextsAndKindsThatAreNoStoredValue) {
    // In turn: no text, a sign without digits, trailing letters, a leading space, and a number too
    // large for 64 bits.
    for (const char* text : {"", "-", "12x", " 1", "99999999999999999999"}) {
        EXPECT_EQ(StartTime::FromText(text), std::nullopt) << text;
    }
    EXPECT_EQ(StartTime::DecodeUtcTicks(-1), std::nullopt); // both kind bits set
    // With both kind bits clear the ticks come back unchanged, so a plain positive tick count is
    // also readable.
    EXPECT_EQ(StartTime::DecodeUtcTicks(630822816000000000), 630822816000000000);
}

} // namespace
} // namespace ph
