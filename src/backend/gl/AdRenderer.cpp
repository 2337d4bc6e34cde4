/*
 * Paints a full-screen advert as one batch of quads, from back to front: backdrop, card, picture,
 * title, countdown, close button. Draw takes each rectangle from AdLayout and passes it to Fill
 * for sprites or Label for text, and both append to the same batch between Begin and End. Sizes
 * given in layout units are multiplied by the scale k to get pixels. Sprites, label layouts and
 * scratch vectors are kept in members between frames.
 */
#include "backend/gl/AdRenderer.h"

#include "backend/gl/ImageGeometry.h"
#include "backend/gl/TextureCache.h"
#include "backend/text/FontAtlas.h"
#include "backend/text/Utf8.h"
#include "platform/ads/AdOverlay.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/ui/Sprite.h"

#include <charconv>
#include <cmath>

namespace ph {

namespace {
const std::string kCloseMark = "\u00d7";
} // namespace

std::string AdRenderer::CountdownText(const AdOnScreen& advert) {
    std::string text;
    CountdownText(advert, text);
    return text;
}

void AdRenderer::CountdownText(const AdOnScreen& advert, std::string& out) {
    // Rounded up, so 2.1 seconds left reads 3 and 0 appears only once the time is used up; a late
    // frame with elapsed past seconds is held at 0.
    int left = static_cast<int>(std::ceil(std::max(advert.seconds - advert.elapsed, 0.0f)));
    // Room for any 32-bit int, whose longest form has 11 characters, so the conversion cannot run
    // out of space.
    char digits[16];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, left);
    (void)error;
    const std::string_view number(digits, static_cast<std::size_t>(end - digits));
    if (advert.kind == AdKind::Rewarded) {
        if (advert.rewardEarned) {
            out.assign("Reward earned: close to collect");
            return;
        }
        out.assign("Reward in ");
    } else {
        out.assign("Advert \u00b7 ");
    }
    out.append(number);
    out.append(" s");
}

void AdRenderer::Fill(const Rect& r, const std::shared_ptr<const Sprite>& sprite,
                      const Color& color, float unitPixels) {
    if (sprite && sprite->hasBorder() && unitPixels > 0) {
        slicePoints_.clear();
        sliceUvs_.clear();
        // The target size is given in sprite pixels: 300 screen pixels at 1.5 pixels a unit are
        // 200 sprite pixels. The points come back as fractions of the rectangle and are scaled by
        // its size below.
        ImageGeometry::AppendSliced(r.size() / unitPixels, Vec2(sprite->width(), sprite->height()),
                                    sprite->border(), slicePoints_, sliceUvs_);
        sliceVertices_.clear();
        for (std::size_t i = 0; i < slicePoints_.size(); ++i) {
            // v is turned over, 0.25 becoming 0.75, to agree with the plain quad below, where the
            // r.min() edge takes v = 1.
            sliceVertices_.push_back({r.min() + slicePoints_[i] * r.size(),
                                      Vec2(sliceUvs_[i].x, 1.0f - sliceUvs_[i].y), color});
        }
        batch_.Add(sliceVertices_.data(), sliceVertices_.size(), textures_.Get(sprite),
                   UiBatch::Kind::Image);
        return;
    }
    // Corners run around the rectangle from r.min(), and uvs must keep the same order or the
    // picture comes out twisted.
    const Vec2 corners[4] = {r.min(), Vec2(r.x, r.y + r.height), r.max(), Vec2(r.x + r.width, r.y)};
    const Vec2 uvs[4] = {Vec2(0, 1), Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)};
    batch_.AddQuad(corners, uvs, color, textures_.Get(sprite), UiBatch::Kind::Image);
}

void AdRenderer::Label(const std::string& text, const Rect& rect, float pixels, const Color& color,
                       LabelLayout& layout) {
    if (!font_ || text.empty()) {
        return;
    }
    FontAtlas& font = *font_;
    // The key holds all that the layout depends on here. Colour is left out because it is applied
    // to each quad below, and the initial size of -1 makes the first call lay out.
    if (layout.text != text || layout.pixels != pixels || layout.rect != rect) {
        layout.text = text;
        layout.pixels = pixels;
        layout.rect = rect;
        layout.glyphs = TextLayout::Layout(Utf8::Decode(text), rect, Text::Alignment::MiddleCenter,
                                           font.MetricsAt(pixels));
    }
    // Glyph boxes are measured at kBasePixels: at twice that size the scale is 2, and an x0 of 3
    // puts the left edge 6 pixels right of the pen.
    const float scale = pixels / FontAtlas::kBasePixels;
    for (const PlacedGlyph& placed : layout.glyphs) {
        FontAtlas::Glyph g = font.Get(placed.codepoint);
        if (!g.visible) {
            continue;
        }
        // Glyph heights grow upwards from the pen and screen y grows downwards, so y1, the glyph's
        // top, is subtracted to give the smaller y.
        Vec2 lo(placed.pen.x + g.x0 * scale, placed.pen.y - g.y1 * scale);
        Vec2 hi(placed.pen.x + g.x1 * scale, placed.pen.y - g.y0 * scale);
        const Vec2 corners[4] = {lo, Vec2(lo.x, hi.y), hi, Vec2(hi.x, lo.y)};
        const Vec2 uvs[4] = {Vec2(g.u0, g.v1), Vec2(g.u0, g.v0), Vec2(g.u1, g.v0),
                             Vec2(g.u1, g.v1)};
        batch_.AddQuad(corners, uvs, color, font.texture(), UiBatch::Kind::Text);
    }
}

const std::shared_ptr<const Sprite>& AdRenderer::PictureOf(const AdOnScreen& advert) {
    // pictureKnown_ tells a first call from a remembered empty name. A null result is remembered
    // as well, so a picture that was not found is not looked up again on each frame.
    if (!pictureKnown_ || pictureName_ != advert.picture) {
        pictureKnown_ = true;
        pictureName_ = advert.picture;
        picture_ =
            advert.picture.empty() ? nullptr : BuiltInResources::Load<Sprite>(advert.picture);
    }
    // Returns a reference to a member, which a later call may reassign. finished_ must be loaded
    // by then, as Draw does on its first call.
    return picture_ ? picture_ : finished_;
}

void AdRenderer::Draw(const AdOnScreen& advert, int width, int height, int originX, int originY) {
    if (!loaded_) {
        loaded_ = true;
        card_ = BuiltInResources::Load<Sprite>("Sprites/RoundRect");
        circle_ = BuiltInResources::Load<Sprite>("Sprites/Circle");
        finished_ = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
    }
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    const float k = AdLayout::Scale(screen);
    batch_.Begin(width, height, originX, originY);
    Fill(Rect{0, 0, screen.x, screen.y}, nullptr, Color{0.07f, 0.09f, 0.15f, 1});
    // Passing k scales the card's border strips with the rest of the layout; the fills without it
    // stretch their sprite whole.
    Fill(AdLayout::Card(screen), card_, Color{0.98f, 0.96f, 0.9f, 1}, k);
    Fill(AdLayout::Picture(screen), PictureOf(advert), Color::White());
    Label(advert.title, AdLayout::Title(screen), 64 * k, Color{0.18f, 0.49f, 0.27f, 1}, title_);
    CountdownText(advert, countdown_);
    Label(countdown_, AdLayout::Countdown(screen), 48 * k, Color{0.78f, 0.54f, 0.0f, 1},
          countdownLayout_);
    Rect close = AdLayout::CloseButton(screen);
    Fill(close, circle_, Color{1, 1, 1, 0.9f});
    Label(kCloseMark, close, 110 * k, Color{0.1f, 0.1f, 0.1f, 1}, close_);
    batch_.End();
}

} // namespace ph
