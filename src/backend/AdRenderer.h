#pragma once
// Draws the advert on screen (AdProvider::OnScreen) over everything else: an
// opaque backdrop, the house advert's card with its picture and title, the
// countdown, and the close button, placed by AdLayout (the same rectangles
// the overlay pass hit-tests).

#include "backend/UiBatch.h"
#include "platform/ads/AdProvider.h"
#include "platform/ui/UiGeometry.h"

#include <string>

namespace ph {

class FontAtlas;
class TextureCache;

class AdRenderer {
public:
    // Shares the user interface's textures and font (`font` may be null: no text).
    AdRenderer(TextureCache& textures, FontAtlas* font) : textures_(textures), font_(font) {}

    void Draw(const AdOnScreen& advert, int width, int height, int originX = 0, int originY = 0);
    // "Reward in 3 s", "Reward earned: close to collect", "Advert · 2 s".
    static std::string CountdownText(const AdOnScreen& advert);

private:
    void Fill(const Rect& rect, const std::string& sprite, const Color& color);
    void Label(const std::string& text, const Rect& rect, float pixels, const Color& color);

    UiBatch batch_;
    TextureCache& textures_;
    FontAtlas* font_;
};

} // namespace ph
