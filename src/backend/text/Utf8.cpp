/*
 * Reads the lead byte for the sequence length, gathers the continuation bytes that follow and
 * checks the finished value, so each pass of the loop consumes at least one byte and appends one
 * code point.
 */
#include "backend/text/Utf8.h"

namespace ph {

std::u32string Utf8::Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((byte & 0xE0) == 0xC0) {
            length = 2, cp = byte & 0x1F, minimum = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3, cp = byte & 0x0F, minimum = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4, cp = byte & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement); // continuation byte or 0xF8..0xFF
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < n &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // Only matched bytes are skipped, so the byte that broke a sequence is decoded afresh: E2
        // 41 gives U+FFFD, then 'A'.
        i += static_cast<std::size_t>(taken);
        bool valid =
            taken == length && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacement);
    }
    return out;
}

} // namespace ph
