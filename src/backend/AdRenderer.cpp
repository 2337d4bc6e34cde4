/*
 * Paints a full-screen advert as one batch of quads, back to front. Draw takes the rectangles from
 * AdLayout, Fill turns a rectangle into a tinted picture quad, and Label turns a string into one
 * quad per visible glyph. Both append to batch_, so they belong between its Begin and End, and
 * whatever is added later covers what came before.
 */
#include "backend/AdRenderer.h"

#include "backend/FontAtlas.h"
#include "backend/TextLayout.h"
#include "backend/TextureCache.h"
#include "backend/Utf8.h"
#include "platform/ads/AdOverlay.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/ui/Sprite.h"

#include <cmath>

namespace ph {

std::string AdRenderer::CountdownText(const AdOnScreen& advert) {
    // Rounded up, so 2.3 seconds left reads as 3 and 0 appears only once the time is used up; an
    // overrun is held at 0.
    int left = static_cast<int>(std::ceil(std::max(advert.seconds - advert.elapsed, 0.0f)));
    if (advert.kind == AdKind::Rewarded) {
        return advert.rewardEarned ? "Reward earned: close to collect"
                                   : "Reward in " + std::to_string(left) + " s";
    }
    return "Advert \u00b7 " + std::to_string(left) + " s";
}

void AdRenderer::Fill(const Rect& r, const std::string& sprite, const Color& color) {
    // An empty name leaves the picture null, which is how Draw asks for the plain backdrop.
    std::shared_ptr<const Sprite> picture =
        sprite.empty() ? nullptr : BuiltInResources::Load<Sprite>(sprite);
    const Vec2 corners[4] = {r.min(), Vec2(r.x, r.y + r.height), r.max(), Vec2(r.x + r.width, r.y)};
    // v runs down from the top of the picture while y runs up the screen, so the lower corners
    // take v = 1.
    const Vec2 uvs[4] = {Vec2(0, 1), Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)};
    batch_.AddQuad(corners, uvs, color, textures_.Get(picture), UiBatch::Kind::Image);
}

void AdRenderer::Label(const std::string& text, const Rect& rect, float pixels,
                       const Color& color) {
    if (!font_ || text.empty()) {
        return;
    }
    FontAtlas& font = *font_;
    // Glyph boxes are measured at kBasePixels; text at twice that size doubles them.
    const float scale = pixels / FontAtlas::kBasePixels;
    for (const PlacedGlyph& placed : TextLayout::Layout(
             Utf8::Decode(text), rect, Text::Alignment::MiddleCenter, font.MetricsAt(pixels))) {
        FontAtlas::Glyph g = font.Get(placed.codepoint);
        if (!g.visible) {
            continue;
        }
        // The box's y values grow downwards from the pen, so y1, its bottom edge, gives the lower
        // corner on a screen whose y grows upwards.
        Vec2 lo(placed.pen.x + g.x0 * scale, placed.pen.y - g.y1 * scale);
        Vec2 hi(placed.pen.x + g.x1 * scale, placed.pen.y - g.y0 * scale);
        const Vec2 corners[4] = {lo, Vec2(lo.x, hi.y), hi, Vec2(hi.x, lo.y)};
        const Vec2 uvs[4] = {Vec2(g.u0, g.v1), Vec2(g.u0, g.v0), Vec2(g.u1, g.v0),
                             Vec2(g.u1, g.v1)};
        batch_.AddQuad(corners, uvs, color, font.texture(), UiBatch::Kind::Text);
    }
}

void AdRenderer::Draw(const AdOnScreen& advert, int width, int height, int originX, int originY) {
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    const float k = AdLayout::Scale(screen);
    batch_.Begin(width, height, originX, originY);
    Fill(Rect{0, 0, screen.x, screen.y}, "", Color{0.07f, 0.09f, 0.15f, 1});
    Fill(AdLayout::Card(screen), "Sprites/RoundRect", Color{0.98f, 0.96f, 0.9f, 1});
    // The scene's picture, when the content ships it; else the finished herd.
    std::string picture =
        BuiltInResources::Load<Sprite>(advert.picture) ? advert.picture : "FinishSprite/Finish";
    Fill(AdLayout::Picture(screen), picture, Color::White());
    // Text sizes follow the layout's scale: at k = 0.5 the title is 32 pixels.
    Label(advert.title, AdLayout::Title(screen), 64 * k, Color{0.18f, 0.49f, 0.27f, 1});
    Label(CountdownText(advert), AdLayout::Countdown(screen), 48 * k, Color{0.78f, 0.54f, 0.0f, 1});
    Rect close = AdLayout::CloseButton(screen);
    Fill(close, "Sprites/Circle", Color{1, 1, 1, 0.9f});
    Label("\u00d7", close, 110 * k, Color{0.1f, 0.1f, 0.1f, 1});
    batch_.End();
}

} // namespace ph
