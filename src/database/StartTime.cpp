/*
 * Packs a local date-time into one 64-bit value, unpacks it again, and converts that value to and
 * from text. Encode shifts local ticks to UTC before marking them local, so decoding needs no
 * zone. FromText checks only the number's syntax; DecodeUtcTicks is what rejects invalid kind
 * bits.
 */
#include "database/StartTime.h"

#include <charconv>

namespace ph {

namespace {
constexpr std::uint64_t kTickMask = (std::uint64_t{1} << 62) - 1;
constexpr std::uint64_t kLocalKind = std::uint64_t{1} << 63;
constexpr std::uint64_t kKindMask = std::uint64_t{3} << 62;
} // namespace

std::int64_t StartTime::Encode(std::int64_t localTicks, std::int32_t utcOffsetSeconds) {
    std::int64_t utcTicks = localTicks - std::int64_t{utcOffsetSeconds} * Clock::kTicksPerSecond;
    // Local tick 0 at UTC+1 gives -36000000000, which is stored 2^62 higher; DecodeUtcTicks
    // subtracts the same amount.
    if (utcTicks < 0) {
        utcTicks += kTicksCeiling;
    }
    std::uint64_t bits = (static_cast<std::uint64_t>(utcTicks) & kTickMask) | kLocalKind;
    return static_cast<std::int64_t>(bits);
}

std::int64_t StartTime::Encode(const ClockReading& reading) {
    return Encode(reading.LocalTicks(), reading.utcOffsetSeconds);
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
    if (kind == kLocalKind && ticks > kTicksCeiling - Clock::kTicksPerDay) {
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
    // from_chars stops at the first character it can't use, so ptr must reach end: "12x" parses as
    // 12 but is refused.
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace ph
