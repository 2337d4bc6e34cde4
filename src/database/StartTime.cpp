#include "database/StartTime.h"

#include <charconv>
#include <ctime>

namespace ph {

namespace {
constexpr std::uint64_t kTickMask = (std::uint64_t{1} << 62) - 1;
constexpr std::uint64_t kLocalKind = std::uint64_t{1} << 63;
constexpr std::uint64_t kKindMask = std::uint64_t{3} << 62;
} // namespace

std::int64_t StartTime::TicksOf(int year, unsigned month, unsigned day, int hour, int minute,
                                int second) {
    using namespace std::chrono;
    sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    std::int64_t days = date.time_since_epoch().count();
    std::int64_t seconds = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    return kUnixEpochTicks + days * kTicksPerDay + seconds * kTicksPerSecond;
}

std::int64_t StartTime::TicksOf(std::chrono::system_clock::time_point instant) {
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    auto sinceEpoch = std::chrono::floor<Tick>(instant.time_since_epoch());
    return kUnixEpochTicks + sinceEpoch.count();
}

std::chrono::system_clock::time_point StartTime::TimePointOf(std::int64_t utcTicks) {
    using Tick = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            Tick(utcTicks - kUnixEpochTicks)));
}

std::int64_t StartTime::LocalUtcOffsetSeconds(std::chrono::system_clock::time_point instant) {
    std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    if (!localtime_r(&t, &local)) {
        return 0;
    }
    return local.tm_gmtoff;
}

std::int64_t StartTime::LocalTicksOf(std::chrono::system_clock::time_point instant) {
    return TicksOf(instant) + LocalUtcOffsetSeconds(instant) * kTicksPerSecond;
}

std::int64_t StartTime::Encode(std::int64_t localTicks, std::int64_t utcOffsetSeconds) {
    std::int64_t utcTicks = localTicks - utcOffsetSeconds * kTicksPerSecond;
    if (utcTicks < 0) {
        utcTicks += kTicksCeiling;
    }
    std::uint64_t bits = (static_cast<std::uint64_t>(utcTicks) & kTickMask) | kLocalKind;
    return static_cast<std::int64_t>(bits);
}

std::int64_t StartTime::Encode(std::chrono::system_clock::time_point instant) {
    return Encode(TicksOf(instant), 0);
}

std::optional<std::int64_t> StartTime::DecodeUtcTicks(std::int64_t value) {
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    std::uint64_t kind = bits & kKindMask;
    std::int64_t ticks = static_cast<std::int64_t>(bits & kTickMask);
    if (kind == kKindMask) {
        return std::nullopt;
    }
    // A local time just after 0001-01-01 in a zone ahead of UTC was wrapped on
    // writing; the top day of the tick range stands for those negative ticks.
    if (kind == kLocalKind && ticks > kTicksCeiling - kTicksPerDay) {
        ticks -= kTicksCeiling;
    }
    return ticks;
}

std::string StartTime::ToText(std::int64_t value) {
    return std::to_string(value);
}

std::optional<std::int64_t> StartTime::FromText(std::string_view text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace ph
