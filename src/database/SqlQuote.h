#pragma once
// Text values are written into SQL statements as literals. Every place that
// wraps a text value in single quotes goes through SqlQuote, so that a name
// holding a quote (a part called "O'Brien's tail") still yields a valid
// statement. For text without a quote the result is just the text in quotes.

#include <string>
#include <string_view>

namespace ph {

// "'" + text with every ' doubled + "'".
std::string SqlQuote(std::string_view text);

} // namespace ph
