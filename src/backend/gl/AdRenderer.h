#pragma once
// Draws the advert on screen (AdProvider::OnScreen) over everything else: an
// opaque backdrop, the house advert's card with its picture and title, the
// countdown, and the close button, placed by AdLayout (the same rectangles
// the overlay pass hit-tests).
//
// The sprites are looked up once (the picture again only when the advert
// names another), and each label's glyphs are laid out again only when its
// text, size or rectangle changes: a frame of an advert allocates nothing.

#include "backend/gl/UiBatch.h"
#include "backend/text/TextLayout.h"
#include "platform/ads/AdProvider.h"
#include "platform/ui/UiGeometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ph {

class FontAtlas;
class Sprite;
class TextureCache;

class AdRenderer {
public:
    // Shares the user interface's textures and font (`font` may be null: no text).
    AdRenderer(TextureCache& textures, FontAtlas* font) : textures_(textures), font_(font) {}

    void Draw(const AdOnScreen& advert, int width, int height, int originX = 0, int originY = 0);
    // "Reward in 3 s", "Reward earned: close to collect", "Advert · 2 s".
    static std::string CountdownText(const AdOnScreen& advert);
    // The same into `out` (its capacity kept).
    static void CountdownText(const AdOnScreen& advert, std::string& out);

private:
    // A label's glyphs as last laid out.
    struct LabelLayout {
        std::string text;
        float pixels = -1;
        Rect rect;
        std::vector<PlacedGlyph> glyphs;
    };
    // A sprite with a border is drawn in nine slices, its strips at
    // `unitPixels` pixels a sprite pixel (0: stretched whole).
    void Fill(const Rect& rect, const std::shared_ptr<const Sprite>& sprite, const Color& color,
              float unitPixels = 0);
    void Label(const std::string& text, const Rect& rect, float pixels, const Color& color,
               LabelLayout& layout);
    // The advert's picture, when the content ships it; else the finished herd.
    const std::shared_ptr<const Sprite>& PictureOf(const AdOnScreen& advert);

    UiBatch batch_;
    TextureCache& textures_;
    FontAtlas* font_;
    bool loaded_ = false;
    std::shared_ptr<const Sprite> card_;
    std::shared_ptr<const Sprite> circle_;
    std::shared_ptr<const Sprite> finished_;
    bool pictureKnown_ = false;
    std::string pictureName_;
    std::shared_ptr<const Sprite> picture_;
    std::string countdown_;
    LabelLayout title_;
    LabelLayout countdownLayout_;
    LabelLayout close_;
    std::vector<Vec2> slicePoints_; // reused from frame to frame
    std::vector<Vec2> sliceUvs_;
    std::vector<UiVertex> sliceVertices_;
};

} // namespace ph
