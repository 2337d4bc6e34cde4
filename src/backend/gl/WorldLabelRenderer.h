#pragma once
// The labels of every WorldLabels component on an active object, over the 3D
// pass and under the user interface: each text centred on its point's image,
// upright, at its size in pixels, with its halo round the glyphs. Labels
// whose point lies behind the camera are not drawn. Steady frames allocate
// nothing: the glyphs of a text are laid out once, at the font's base size.

#include "backend/gl/UiBatch.h"
#include "backend/text/TextLayout.h"
#include "platform/base/Math.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ph {

class Engine;
class FontAtlas;

class WorldLabelRenderer {
public:
    // Without a font nothing is drawn.
    explicit WorldLabelRenderer(FontAtlas* font) : font_(font) {}

    // Into width × height pixels at (originX, originY) of the bound
    // framebuffer, through the 3D pass's view-projection.
    void Draw(Engine& engine, int width, int height, const Mat4& viewProjection, int originX = 0,
              int originY = 0);

    // Whether the labels Draw would draw through this view-projection differ
    // from those of the last Draw (texts, points, sizes, colours): an
    // unchanged frame need not be drawn again. Allocates nothing once steady.
    bool Changed(Engine& engine, const Mat4& viewProjection);

    // Labels drawn in the last Draw.
    std::size_t labelsDrawn() const { return drawn_; }

    // The halo's width as a share of the font size.
    static constexpr float kHaloShare = 0.1f;

private:
    // A text laid out on one line at FontAtlas::kBasePixels, its pen starting
    // at 0 on the baseline.
    struct Line {
        std::vector<PlacedGlyph> glyphs;
        float width = 0;
    };
    const Line& LineOf(const std::string& text);

    FontAtlas* font_;
    UiBatch batch_;
    std::unordered_map<std::string, Line> lines_;
    std::vector<UiVertex> vertices_;
    std::vector<UiVertex> haloVertices_;
    std::size_t drawn_ = 0;
    std::vector<float> signature_;      // what Changed last read
    std::vector<float> drawnSignature_; // what the last Draw drew
};

} // namespace ph
