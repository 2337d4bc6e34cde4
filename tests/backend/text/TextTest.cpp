// UTF-8 decoding and the layout of labels in their rectangles.

#include "backend/text/TextLayout.h"
#include "backend/text/Utf8.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

// A malformed sequence gives one replacement as a whole, not one for each byte: the three bytes of
// the surrogate become a single one. A byte that interrupts a sequence is not swallowed, so
// "\xE5z" still yields its 'z'.
TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    const char32_t bad = Utf8::kReplacement;
    // A hex escape takes in every hex digit that follows, so "\x80" and "b" are separate literals;
    // joined, they would be read as the single escape \x80b.
    const Case cases[] = {
        {"ascii", "ab", U"ab"},
        {"chinese", "已更新", U"已更新"},
        {"four bytes", "\xF0\x9F\x8E\xA8", U"\U0001F3A8"},
        {"stray continuation",
         "a\x80"
         "b",
         {U'a', bad, U'b'}},
        {"truncated at the end", "a\xE5\xB7", {U'a', bad}},
        {"truncated before ascii", "\xE5z", {bad, U'z'}},
        {"overlong", "\xC0\xAF", {bad}},
        {"surrogate", "\xED\xA0\x80", {bad}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {bad}},
        {"invalid lead byte", "\xFF", {bad}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8::Decode(c.bytes), c.expected) << c.name;
    }
}

class TextLayoutTest : public ::testing::Test {
protected:
    // Every character 10 units wide; lines 30 high (ascent 20, descent -10).
    TextLayoutTest() {
        metrics.advance = [](char32_t) { return 10.0f; };
        metrics.ascent = 20;
        metrics.descent = -10;
    }
    std::vector<std::u32string> Lines(const std::u32string& text, float width) const {
        return TextLayout::BreakLines(text, width, metrics);
    }
    TextMetrics metrics;
};

TEST_F(TextLayoutTest, WrapsBetweenWordsAndAnywhereInCjk) {
    // "one two" is 7 characters or 70 units and fits in 75, while adding " three" would make 130.
    // The space at the break belongs to neither line.
    EXPECT_EQ(Lines(U"one two three", 75), (std::vector<std::u32string>{U"one two", U"three"}));
    EXPECT_EQ(Lines(U"one two three", 1000), (std::vector<std::u32string>{U"one two three"}));
    // A newline at the very end still opens a last, empty line.
    EXPECT_EQ(Lines(U"a\nb\n", 1000), (std::vector<std::u32string>{U"a", U"b", U""}));
    // Three characters fill 30 units exactly and still fit, so seven split into 3, 3 and 1.
    EXPECT_EQ(Lines(U"已更新多种查询", 30),
              (std::vector<std::u32string>{U"已更新", U"多种查", U"询"}));
    // Four characters take 40 of the 45 units; the line may break between Latin and Chinese text
    // without a space.
    EXPECT_EQ(Lines(U"Data多种", 45), (std::vector<std::u32string>{U"Data", U"多种"}));
    // A word wider than the line breaks where it overflows.
    EXPECT_EQ(Lines(U"abcdefgh", 30), (std::vector<std::u32string>{U"abc", U"def", U"gh"}));
    // Zero width (a rectangle not laid out yet): no wrapping.
    EXPECT_EQ(Lines(U"one two", 0), (std::vector<std::u32string>{U"one two"}));
}

TEST_F(TextLayoutTest, AlignsLinesAndTheBlockInTheRectangle) {
    // The rectangle runs from -50 to 50 on both axes with y pointing up. At the upper left the
    // baseline is 50 - 20 = 30. Centred, the line's top is at 15 and its baseline at -5, with x =
    // -20 / 2. At the lower right the top is at -50 + 30 = -20, the baseline at -40, and x = 50 -
    // 20 = 30.
    const Rect rect{-50, -50, 100, 100};
    struct Case {
        Text::Alignment alignment;
        Vec2 firstPen;
    };
    // "ab" is 20 wide; one line of 30: its baseline 20 below its top.
    const Case cases[] = {
        {Text::Alignment::UpperLeft, {-50, 30}},
        {Text::Alignment::MiddleCenter, {-10, -5}},
        {Text::Alignment::LowerRight, {30, -40}},
    };
    for (const Case& c : cases) {
        auto glyphs = TextLayout::Layout(U"ab", rect, c.alignment, metrics);
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0].pen, c.firstPen) << static_cast<int>(c.alignment);
        EXPECT_EQ(glyphs[1].pen, c.firstPen + Vec2(10, 0));
    }
    // Two lines centred: the second 30 below the first.
    auto glyphs = TextLayout::Layout(U"a\nbc", rect, Text::Alignment::MiddleCenter, metrics);
    // The newline produces no glyph, hence three. The block is 60 high, so its top is at 30 and
    // the baselines are at 10 and -20; each line is centred by its own width, 10 and 20, and
    // starts at -5 and -10.
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].pen, Vec2(-5, 10));
    EXPECT_EQ(glyphs[1].pen, Vec2(-10, -20));
}

TEST_F(TextLayoutTest, KerningMovesThePen) {
    // The pair is ordered: A then V pulls the pen back by 3, V then A does not. The pens are
    // therefore at 0, 0 + 10 - 3 = 7 and 7 + 10 = 17.
    metrics.kerning = [](char32_t a, char32_t b) { return a == U'A' && b == U'V' ? -3.0f : 0.0f; };
    auto glyphs =
        TextLayout::Layout(U"AVA", Rect{0, 0, 100, 30}, Text::Alignment::UpperLeft, metrics);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[1].pen.x, 7);
    EXPECT_FLOAT_EQ(glyphs[2].pen.x, 17);
}

} // namespace
} // namespace ph
