#pragma once
// Lays a label's text out in its rectangle: lines broken at '\n' and wrapped
// at the rectangle's width (between words; between any two CJK characters;
// inside a word only when the word alone is too wide), each line aligned
// left, centred or right, the block aligned top, middle or bottom. Text that
// does not fit in height overflows the rectangle (drawn anyway).
//
// Units are the rectangle's (canvas units); font metrics come in at the size
// drawn. Headless: the renderer supplies the advances.

#include "platform/base/Math.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"

#include <functional>
#include <string>
#include <vector>

namespace ph {

struct TextMetrics {
    std::function<float(char32_t)> advance;           // pen advance of a code point
    std::function<float(char32_t, char32_t)> kerning; // may be empty
    float ascent = 0;                                 // above the baseline, positive
    float descent = 0;                                // below the baseline, negative
    float lineGap = 0;
    float lineHeight() const { return ascent - descent + lineGap; }
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    Vec2 pen{0, 0}; // pen position on the baseline, in the rectangle's local space
};

class TextLayout {
public:
    static std::vector<PlacedGlyph> Layout(const std::u32string& text, const Rect& rect,
                                           Text::Alignment alignment, const TextMetrics& metrics);
    // The text broken into lines for a width (no trailing spaces on wrapped lines).
    static std::vector<std::u32string> BreakLines(const std::u32string& text, float maxWidth,
                                                  const TextMetrics& metrics);
    static float LineWidth(const std::u32string& line, const TextMetrics& metrics);
    // Characters a line may break before or after without a space (CJK ideographs,
    // kana, full-width forms and punctuation).
    static bool BreaksFreely(char32_t c);
};

} // namespace ph
