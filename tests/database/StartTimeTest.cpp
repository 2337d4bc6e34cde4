#include "database/StartTime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ph {
namespace {

TEST(StartTimeTest, MillenniumAtUtcIsTheKnownValue) {
    std::int64_t local = StartTime::TicksOf(2000, 1, 1);
    EXPECT_EQ(local, 630822816000000000);
    std::int64_t value = StartTime::Encode(local, 0);
    EXPECT_EQ(StartTime::ToText(value), "-8592549220854775808");
    EXPECT_EQ(StartTime::DecodeUtcTicks(value), 630822816000000000);
    EXPECT_EQ(StartTime::FromText("-8592549220854775808"), value);
}

TEST(StartTimeTest, StoresTheUtcInstantWhateverTheZone) {
    std::int64_t utc = StartTime::TicksOf(2024, 3, 31, 1, 30);
    struct Case {
        std::int64_t offsetSeconds;
        std::int64_t localTicks;
    };
    for (Case c : {Case{0, StartTime::TicksOf(2024, 3, 31, 1, 30)},
                   Case{9 * 3600, StartTime::TicksOf(2024, 3, 31, 10, 30)},
                   Case{-(5 * 3600 + 1800), StartTime::TicksOf(2024, 3, 30, 20, 0)}}) {
        SCOPED_TRACE(c.offsetSeconds);
        std::int64_t value = StartTime::Encode(c.localTicks, c.offsetSeconds);
        EXPECT_LT(value, 0);
        EXPECT_EQ(static_cast<std::uint64_t>(value) >> 62, 2u);
        EXPECT_EQ(StartTime::DecodeUtcTicks(value), utc);
    }
}

TEST(StartTimeTest, NegativeUtcTicksWrapAndDecodeBack) {
    // Midnight of 0001-01-01 in a zone one hour ahead of UTC lies before tick 0.
    std::int64_t value = StartTime::Encode(0, 3600);
    EXPECT_EQ(
        static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << 62) - 1),
        static_cast<std::uint64_t>(StartTime::kTicksCeiling - 3600 * StartTime::kTicksPerSecond));
    EXPECT_EQ(StartTime::DecodeUtcTicks(value), -3600 * StartTime::kTicksPerSecond);
}

TEST(StartTimeTest, SystemClockInstantsRoundTrip) {
    using namespace std::chrono;
    auto unixEpoch = system_clock::time_point{};
    EXPECT_EQ(StartTime::TicksOf(unixEpoch), StartTime::TicksOf(1970, 1, 1));
    auto now = floor<seconds>(system_clock::now());
    auto decoded = StartTime::DecodeUtcTicks(StartTime::Encode(now));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(StartTime::TimePointOf(*decoded), now);
    EXPECT_EQ(StartTime::LocalTicksOf(now),
              StartTime::TicksOf(now) +
                  StartTime::LocalUtcOffsetSeconds(now) * StartTime::kTicksPerSecond);
}

TEST(StartTimeTest, RejectsTextsAndKindsThatAreNoStoredValue) {
    for (const char* text : {"", "-", "12x", " 1", "99999999999999999999"}) {
        EXPECT_EQ(StartTime::FromText(text), std::nullopt) << text;
    }
    EXPECT_EQ(StartTime::DecodeUtcTicks(-1), std::nullopt); // both kind bits set
    EXPECT_EQ(StartTime::DecodeUtcTicks(630822816000000000), 630822816000000000);
}

} // namespace
} // namespace ph
