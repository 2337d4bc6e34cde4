/*
 * Breaks text into lines and gives each of their characters a pen position. Layout takes the lines
 * from BreakLines and aligns each by its LineWidth, then walks it adding the same advances and
 * kernings, so a right-aligned line ends at the rectangle's edge. y runs upwards, so each further
 * line has a lower baseline. Nothing is kept between calls.
 */
#include "backend/text/TextLayout.h"

namespace ph {

// Hangul syllables are among the ranges, so Korean text may also break inside a word.
bool TextLayout::BreaksFreely(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

float TextLayout::LineWidth(const std::u32string& line, const TextMetrics& metrics) {
    float width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        width += metrics.advance(line[i]);
        // An empty std::function throws when called, hence the test. Advances of 10 and 12 with a
        // kerning of -1 make 21.
        if (metrics.kerning && i + 1 < line.size()) {
            width += metrics.kerning(line[i], line[i + 1]);
        }
    }
    return width;
}

// Empty text gives one empty line, and "a\n" gives two, the second empty. Dropping '\r' makes
// "\r\n" count as one break.
std::vector<std::u32string> TextLayout::BreakLines(const std::u32string& text, float maxWidth,
                                                   const TextMetrics& metrics) {
    std::vector<std::u32string> lines;
    std::u32string paragraph;
    auto wrap = [&](const std::u32string& para) {
        if (maxWidth <= 0) {
            lines.push_back(para);
            return;
        }
        std::u32string line;
        float width = 0;
        std::size_t i = 0;
        while (i < para.size()) {
            // The next unit: a run of spaces, one freely breaking character, or a word.
            std::size_t end = i + 1;
            if (para[i] == U' ') {
                while (end < para.size() && para[end] == U' ') {
                    ++end;
                }
            } else if (!BreaksFreely(para[i])) {
                while (end < para.size() && para[end] != U' ' && !BreaksFreely(para[end])) {
                    ++end;
                }
            }
            std::u32string unit = para.substr(i, end - i);
            float unitWidth = LineWidth(unit, metrics);
            bool spaces = unit[0] == U' ';
            // Spaces may run past the edge; the word after them wraps and the line loses them. At
            // 10 a character and a width of 50, "aaa bbb" would reach 70, so it becomes "aaa" and
            // "bbb".
            if (!line.empty() && width + unitWidth > maxWidth && !spaces) {
                while (!line.empty() && line.back() == U' ') {
                    line.pop_back();
                }
                lines.push_back(line);
                line.clear();
                width = 0;
            }
            if (line.empty() && spaces && !lines.empty()) {
                i = end; // a wrapped line does not start with the spaces it broke at
                continue;
            }
            if (line.empty() && unitWidth > maxWidth && unit.size() > 1) {
                // A word wider than the line: break it where it overflows.
                for (char32_t c : unit) {
                    float w = metrics.advance(c);
                    // An empty line takes any character, so even a very narrow width moves on.
                    // Five characters of 10 in a width of 25 split into 2, 2 and 1, and the last
                    // stays open for the next unit.
                    if (!line.empty() && width + w > maxWidth) {
                        lines.push_back(line);
                        line.clear();
                        width = 0;
                    }
                    line.push_back(c);
                    width += w;
                }
            } else {
                line += unit;
                width += unitWidth;
            }
            i = end;
        }
        lines.push_back(line);
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            wrap(paragraph);
            paragraph.clear();
        } else if (c != U'\r') {
            paragraph.push_back(c);
        }
    }
    wrap(paragraph);
    return lines;
}

std::vector<PlacedGlyph> TextLayout::Layout(const std::u32string& text, const Rect& rect,
                                            Text::Alignment alignment, const TextMetrics& metrics) {
    std::vector<PlacedGlyph> placed;
    if (text.empty()) {
        return placed;
    }
    std::vector<std::u32string> lines = BreakLines(text, rect.width, metrics);
    const float lineHeight = metrics.lineHeight();
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // The alignment's value is read as rows of three: 5 gives column 2 and row 1, the middle
    // right.
    int column = static_cast<int>(alignment) % 3; // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment) / 3;    // 0 upper, 1 middle, 2 lower
    float top = rect.y + rect.height;             // upper edge of the block
    if (row == 1) {
        // In a rectangle from 0 to 100 a block of 40 gets its top at 70 and ends at 30.
        top = rect.y + (rect.height + blockHeight) * 0.5f;
    } else if (row == 2) {
        top = rect.y + blockHeight;
    }
    float baseline = top - metrics.ascent - metrics.lineGap * 0.5f;
    for (const std::u32string& line : lines) {
        float width = LineWidth(line, metrics);
        float x = rect.x;
        if (column == 1) {
            x = rect.x + (rect.width - width) * 0.5f;
        } else if (column == 2) {
            x = rect.x + rect.width - width;
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            placed.push_back({line[i], Vec2(x, baseline)});
            x += metrics.advance(line[i]);
            if (metrics.kerning && i + 1 < line.size()) {
                x += metrics.kerning(line[i], line[i + 1]);
            }
        }
        baseline -= lineHeight;
    }
    return placed;
}

} // namespace ph
