#pragma once
// The 64-bit date value kept under the key-value key "StartTime": bit 63 set
// (a local time), bit 62 clear, bits 0..61 the instant in UTC as Clock's ticks
// (100 ns since 0001-01-01 00:00:00). The stored text is its signed decimal
// form, so it always starts with a minus sign; 2000-01-01 00:00 local at UTC+0
// is 630822816000000000 ticks, stored as "-8592549220854775808".
//
// Dates, instants and zones are Clock's (platform/core/Clock.h): a decoded value
// goes back to an instant with Clock::TimePointOf, and to local time with
// Clock::LocalUtcOffsetSeconds at that instant.

#include "platform/core/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ph {

class StartTime {
public:
    // 2^62: the tick field's range; a negative UTC tick count wraps by adding it.
    static constexpr std::int64_t kTicksCeiling = std::int64_t{1} << 62;

    // The stored value of a local date-time (Clock ticks of its wall-clock time)
    // whose zone is utcOffsetSeconds ahead of UTC.
    static std::int64_t Encode(std::int64_t localTicks, std::int32_t utcOffsetSeconds);
    // The stored value of a clock reading (Clock::Now() for the present moment).
    static std::int64_t Encode(const ClockReading& reading);
    // The UTC ticks held by a stored value; also accepts values written with the
    // UTC or unspecified kind (bit 63 clear). nullopt when both top bits are set.
    static std::optional<std::int64_t> DecodeUtcTicks(std::int64_t value);

    // Decimal text of a stored value, and back (nullopt unless the whole text is
    // one signed decimal 64-bit integer).
    static std::string ToText(std::int64_t value);
    static std::optional<std::int64_t> FromText(std::string_view text);
};

} // namespace ph
