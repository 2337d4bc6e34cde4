#pragma once
// UTF-8 to code points for text drawing. Malformed sequences (stray
// continuation bytes, truncated or overlong forms, surrogates, values past
// U+10FFFF) become U+FFFD, one per bad sequence, and decoding goes on.

#include <string>
#include <string_view>

namespace ph {

class Utf8 {
public:
    static std::u32string Decode(std::string_view text);
    static constexpr char32_t kReplacement = 0xFFFD;
};

} // namespace ph
