/*
 * Builds the literal in one pass: O'Brien becomes 'O''Brien', and empty text becomes just the two
 * quotes.
 */
#include "database/SqlQuote.h"

namespace ph {

std::string SqlQuote(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (char c : text) {
        if (c == '\'') {
            quoted += '\'';
        }
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace ph
