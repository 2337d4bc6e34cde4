#pragma once
// The 64-bit date value kept under the key-value key "StartTime": bit 63 set
// (a local time), bit 62 clear, bits 0..61 the instant in UTC as 100 ns ticks
// since 0001-01-01 00:00:00. The stored text is its signed decimal form, so it
// always starts with a minus sign; 2000-01-01 00:00 local at UTC+0 is
// 630822816000000000 ticks, stored as "-8592549220854775808".

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ph {

class StartTime {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;
    // 1970-01-01 00:00:00 counted in ticks from 0001-01-01 00:00:00.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    // 2^62: the tick field's range; a negative UTC tick count wraps by adding it.
    static constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;

    // Ticks of a calendar date and wall-clock time, with no zone applied.
    static std::int64_t TicksOf(int year, unsigned month, unsigned day, int hour = 0,
                                int minute = 0, int second = 0);
    // UTC ticks of a system-clock instant (sub-tick precision is truncated).
    static std::int64_t TicksOf(std::chrono::system_clock::time_point instant);
    // The system-clock instant of a UTC tick count.
    static std::chrono::system_clock::time_point TimePointOf(std::int64_t utcTicks);
    // The offset of the machine's local time zone from UTC at that instant, in seconds.
    static std::int64_t LocalUtcOffsetSeconds(std::chrono::system_clock::time_point instant);
    // Wall-clock ticks of an instant in the machine's local time zone; with
    // TimePointOf this turns a decoded value back into local time.
    static std::int64_t LocalTicksOf(std::chrono::system_clock::time_point instant);

    // The stored value of a local date-time whose zone is utcOffsetSeconds ahead of UTC.
    static std::int64_t Encode(std::int64_t localTicks, std::int64_t utcOffsetSeconds);
    // The stored value of an instant (the local offset cancels out of the UTC ticks).
    static std::int64_t Encode(std::chrono::system_clock::time_point instant);
    // The UTC ticks held by a stored value; also accepts values written with the
    // UTC or unspecified kind (bit 63 clear). nullopt when both top bits are set.
    static std::optional<std::int64_t> DecodeUtcTicks(std::int64_t value);

    // Decimal text of a stored value, and back (nullopt unless the whole text is
    // one signed decimal 64-bit integer).
    static std::string ToText(std::int64_t value);
    static std::optional<std::int64_t> FromText(std::string_view text);
};

} // namespace ph
