/*
 * Turns the interface's graphics into screen triangles and collects them in a UiBatch, back to
 * front. Prepare works out each graphic's placement, clip and colour, then DrawImage or DrawText
 * takes a cached sprite or glyph layout, projects its corners and adds the triangles. Submit draws
 * the batch and notes the texture upload count, which the next Prepare uses to tell whether the
 * picture changed. Prepare therefore has to come before Submit. The caches are stamped with a
 * frame counter that only Prepare advances, and the scratch vectors are shared by the graphics, so
 * each use clears them first.
 */
#include "backend/gl/UiRenderer.h"

#include "backend/gl/ImageGeometry.h"
#include "backend/text/FontAtlas.h"
#include "backend/text/TextLayout.h"
#include "backend/text/Utf8.h"
#include "platform/3d/Camera.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"

#include <cmath>

namespace ph {

// A font that fails to load with a standard exception is not fatal: font_ stays null, DrawText
// returns at once for each label, and images are drawn as usual.
UiRenderer::UiRenderer(const std::string& fontFile) {
    try {
        font_ = std::make_unique<FontAtlas>(fontFile);
    } catch (const std::exception& e) {
        Log::Warning(std::string("labels will not be drawn: ") + e.what());
    }
}

// Defined here, where FontAtlas is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
UiRenderer::~UiRenderer() = default;

// [SECTION] The frame: graphics in draw order, clipped, shaded and projected

Vec2 UiRenderer::Project::operator()(const Vec3& p) const {
    if (!viewProjection) {
        return Vec2(p.x, p.y);
    }
    // After the division by w the visible range is -1 to 1, which is mapped to 0 to the screen
    // size: 0.5 on a screen 800 wide gives (0.25 + 0.5) * 800 = 600. A w too close to zero is
    // replaced by 1e-6 so that the division stays finite.
    Vec4 clip = *viewProjection * Vec4(p, 1.0f);
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    return (Vec2(clip.x, clip.y) / w * 0.5f + 0.5f) * screen;
}

void UiRenderer::Draw(Engine& engine, int width, int height, const Mat4& viewProjection,
                      int originX, int originY) {
    Prepare(engine, width, height, viewProjection, originX, originY);
    Submit();
}

// The upload count is noted only here, not in Prepare, so a texture uploaded by a Prepare that was
// not followed by Submit still counts as a change the next time.
void UiRenderer::Submit() {
    batch_.End();
    submittedUploads_ = textures_.uploads();
}

bool UiRenderer::Prepare(Engine& engine, int width, int height, const Mat4& viewProjection,
                         int originX, int originY) {
    drawn_ = 0;
    // The purge runs before anything is looked up, so the references SpriteOf and GlyphsOf hand
    // out later in the frame are not erased while in use.
    if (++frames_ % 300 == 0) {
        DropUnused();
        textures_.DropExpired();
    }
    CollectGraphics(engine, items_);
    std::vector<UiDrawItem>& items = items_;
    batch_.Begin(width, height, originX, originY);
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    const Project overlay{nullptr, screen};
    const Project world{&viewProjection, screen};
    // The identity rotation (w comes first) stands in when there is no main camera, so canvases
    // that face the camera then line up with the world axes.
    Quat cameraRotation(1, 0, 0, 0);
    if (const Camera* camera = Camera::Main(engine)) {
        cameraRotation = camera->object().transform.rotation();
    }
    for (UiDrawItem& item : items) {
        if (item.worldSpace) {
            // Turning comes before the test below, because it moves the corners that are tested.
            FaceCamera(item, cameraRotation);
            // Behind the camera: not shown.
            bool behind = false;
            // One corner at or behind the camera plane drops the whole graphic. Dividing by a
            // negative w would mirror that corner across the screen and stretch the triangles.
            for (const Vec3& c : item.corners) {
                behind = behind || (viewProjection * Vec4(c, 1.0f)).w <= 0.0f;
            }
            if (behind) {
                continue;
            }
        }
        if (item.clipped) {
            // Rounded outwards to whole pixels so that partly covered edge pixels stay visible:
            // 10.4 to 20.2 becomes 10 to 21, a width of 11. A rectangle left without area hides
            // the graphic altogether.
            Vec2 lo = glm::floor(item.clipRect.min());
            Vec2 hi = glm::ceil(item.clipRect.max());
            if (hi.x <= lo.x || hi.y <= lo.y) {
                continue;
            }
            batch_.SetClip(ClipRect{static_cast<int>(lo.x), static_cast<int>(lo.y),
                                    static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y)});
        } else {
            // The clip holds for everything added after it, so the one set for an earlier graphic
            // has to be lifted here.
            batch_.SetClip(std::nullopt);
        }
        Color color = item.graphic->drawColor();
        // The button is looked up on the graphic's own object, so a label on a child object is not
        // darkened with it. Alpha is left alone: a red of 0.5 becomes 0.35 at the same opacity.
        if (const Button* button = item.graphic->object().Get<Button>()) {
            if (button->pressedVisual) {
                color.r *= kPressedShade;
                color.g *= kPressedShade;
                color.b *= kPressedShade;
            }
        }
        // A fully transparent graphic is skipped before its cache entry is stamped, so one that
        // stays hidden ages towards DropUnused.
        if (color.a <= 0.0f) {
            continue;
        }
        const Project& project = item.worldSpace ? world : overlay;
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            DrawImage(*image, item, color, project);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            DrawText(*text, item, color, project);
        }
    }
    batch_.HideCovered();
    // Equal vertices are not enough to skip drawing, since a texture may have received new pixels
    // under the same name; the upload count catches that. Covered parts are cut away first because
    // the last flush was recorded in that state.
    return !batch_.SameAsFlushed() || textures_.uploads() != submittedUploads_;
}

// [SECTION] Caches of sprites and text layouts

void UiRenderer::DropUnused() {
    // Two rounds of DropUnused without a draw: gone, or hidden that long.
    const long oldest = frames_ - 300;
    // An entry last used in frame 299 goes in frame 600 (299 < 300), while one used in frame 300
    // stays until frame 900.
    std::erase_if(sprites_, [oldest](const auto& entry) { return entry.second.lastUsed < oldest; });
    std::erase_if(layouts_, [oldest](const auto& entry) { return entry.second.lastUsed < oldest; });
}

const UiRenderer::SpriteEntry& UiRenderer::SpriteOf(const Image& image) {
    auto [it, added] = sprites_.try_emplace(&image);
    SpriteEntry& entry = it->second;
    // The name is compared even for a known address, because a new image may have been created
    // where a deleted one lay.
    if (added || entry.name != image.sprite) {
        entry.name = image.sprite;
        entry.sprite =
            image.sprite.empty() ? nullptr : BuiltInResources::Load<Sprite>(image.sprite);
        entry.opaque = true;
        if (entry.sprite) {
            const std::vector<std::uint8_t>& rgba = entry.sprite->pixels();
            // Alpha is the fourth byte of a texel, so the scan reads bytes 3, 7, 11 and so on, and
            // stops at the first that is not 255. It runs once per sprite change, not once a
            // frame.
            for (std::size_t i = 3; i < rgba.size() && entry.opaque; i += 4) {
                entry.opaque = rgba[i] == 255;
            }
        }
    }
    entry.lastUsed = frames_;
    return entry;
}

const std::vector<PlacedGlyph>& UiRenderer::GlyphsOf(const Text& text, const Rect& rect) {
    auto [it, added] = layouts_.try_emplace(&text);
    LayoutEntry& entry = it->second;
    // Colour and the local-to-world matrix are not compared: glyphs are laid out in the label's
    // local space, so a label that only moves or fades keeps its layout. The caller must have
    // checked font_, which is used below.
    if (added || entry.text != text.text || entry.fontSize != text.fontSize || entry.rect != rect ||
        entry.alignment != text.alignment) {
        entry.text = text.text;
        entry.fontSize = text.fontSize;
        entry.rect = rect;
        entry.alignment = text.alignment;
        entry.glyphs = TextLayout::Layout(Utf8::Decode(text.text), rect, text.alignment,
                                          font_->MetricsAt(text.fontSize));
    }
    entry.lastUsed = frames_;
    return entry.glyphs;
}

// [SECTION] Graphics: canvases facing the camera, images, texts

void UiRenderer::FaceCamera(UiDrawItem& item, const Quat& cameraRotation) {
    Canvas* canvas = item.graphic->canvas();
    Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
    if (!root || !root->faceCamera) {
        return;
    }
    // Turn the drawing about the canvas's position: its rotation becomes the camera's.
    const Transform& placement = root->object().transform;
    Vec3 pivot = placement.position();
    // Read from right to left: move the pivot to the origin, undo the canvas's own rotation, apply
    // the camera's, move back. The root canvas is used so that nested canvases turn as one.
    Mat4 turn = glm::translate(Mat4(1.0f), pivot) * glm::mat4_cast(cameraRotation) *
                glm::mat4_cast(glm::inverse(placement.rotation())) *
                glm::translate(Mat4(1.0f), -pivot);
    // Both are turned because DrawText places glyphs through the matrix while DrawImage works from
    // the corners.
    item.localToWorld = turn * item.localToWorld;
    for (Vec3& corner : item.corners) {
        corner = Vec3(turn * Vec4(corner, 1.0f));
    }
}

void UiRenderer::DrawImage(const Image& image, const UiDrawItem& item, const Color& color,
                           const Project& project) {
    const SpriteEntry& entry = SpriteOf(image);
    const std::shared_ptr<const Sprite>& sprite = entry.sprite;
    GLuint texture = textures_.Get(sprite);
    std::vector<Vec2>& points = points_;
    // A picture with a border, drawn whole: in nine slices, its corners unstretched.
    const bool sliced = sprite && sprite->hasBorder() && image.type == Image::Type::Simple &&
                        !image.preserveAspect && image.material.empty();
    std::vector<Vec2>& uvs = uvs_;
    if (sliced) {
        points.clear();
        uvs.clear();
        ImageGeometry::AppendSliced(item.rect.size(), Vec2(sprite->width(), sprite->height()),
                                    sprite->border(), points, uvs);
    } else {
        ImageGeometry::Triangles(image, points);
    }
    if (points.empty()) {
        return;
    }
    // Unit square → the picture's part of the rectangle (all of it unless the
    // aspect is preserved) → the world corners.
    Vec2 lo(0), hi(1);
    if (image.preserveAspect && sprite) {
        ImageGeometry::PreserveAspect(item.rect.size(), Vec2(sprite->width(), sprite->height()), lo,
                                      hi);
    }
    const Vec3& origin = item.corners[0];
    // Corners 0, 1 and 3 are lower-left, upper-left and lower-right; the fourth follows as origin
    // + across + up.
    const Vec3 across = item.corners[3] - item.corners[0];
    const Vec3 up = item.corners[1] - item.corners[0];
    std::vector<UiVertex>& vertices = vertices_;
    vertices.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec2& p = points[i];
        // Texture coordinates come from the point before it is fitted into lo to hi, so the whole
        // picture lands in the smaller part: with lo.x 0.25 and hi.x 0.75, the point x = 1 is
        // placed at 0.75 but still samples the right edge. The v flip below puts the picture's top
        // row at the top.
        const Vec2 uv = sliced ? uvs[i] : p;
        Vec2 q = lo + p * (hi - lo);
        Vec3 world = origin + across * q.x + up * q.y;
        vertices.push_back({project(world), Vec2(uv.x, 1.0f - uv.y), color});
    }
    batch_.Add(vertices.data(), vertices.size(), texture, UiBatch::Kind::Image,
               entry.opaque && color.a >= 1.0f);
    ++drawn_;
}

void UiRenderer::DrawText(const Text& text, const UiDrawItem& item, const Color& color,
                          const Project& project) {
    if (!font_ || text.text.empty() || text.fontSize <= 0.0f) {
        return;
    }
    FontAtlas& font = *font_;
    const float scale = text.fontSize / FontAtlas::kBasePixels;
    const std::vector<PlacedGlyph>& glyphs = GlyphsOf(text, item.rect);
    // A halo of the opposite lightness round every glyph, so that a label
    // reads on any colour behind it (a black number on a dark swatch, a white
    // one on a light swatch). The label's own colour is drawn unchanged on top.
    const float lightness = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
    const Color halo = lightness > 0.5f
                           ? Color{kDarkHalo.r, kDarkHalo.g, kDarkHalo.b, color.a * kHaloAlpha}
                           : Color{kLightHalo.r, kLightHalo.g, kLightHalo.b, color.a * kHaloAlpha};
    // Below a font size of 12.5 the share would fall under one unit, so the minimum holds: size 10
    // gives 1, size 20 gives 1.6.
    const float haloPixels = std::max(1.0f, text.fontSize * kHaloShare);
    std::vector<UiVertex>& vertices = vertices_;
    std::vector<UiVertex>& haloVertices = haloVertices_;
    vertices.clear();
    haloVertices.clear();
    for (const PlacedGlyph& placed : glyphs) {
        FontAtlas::Glyph g = font.Get(placed.codepoint);
        if (!g.visible) {
            continue;
        }
        // Glyph boxes run y down from the baseline; local space runs y up.
        Vec2 lo(placed.pen.x + g.x0 * scale, placed.pen.y - g.y1 * scale);
        Vec2 hi(placed.pen.x + g.x1 * scale, placed.pen.y - g.y0 * scale);
        const Vec2 local[4] = {lo, Vec2(lo.x, hi.y), hi, Vec2(hi.x, lo.y)};
        const Vec2 uv[4] = {Vec2(g.u0, g.v1), Vec2(g.u0, g.v0), Vec2(g.u1, g.v0), Vec2(g.u1, g.v1)};
        Vec2 screen[4];
        for (int i = 0; i < 4; ++i) {
            screen[i] = project(Vec3(item.localToWorld * Vec4(local[i], 0.0f, 1.0f)));
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            vertices.push_back({screen[i], uv[i], color});
        }
        // The canvas units of the halo, carried to the screen like the glyph.
        Vec2 unit = project(Vec3(item.localToWorld * Vec4(lo + Vec2(haloPixels, 0), 0.0f, 1.0f))) -
                    screen[0];
        // The eight copies of the glyph moved by the halo's width, in the
        // glyph's own quad (its distance field's padding holds them).
        const float step = glm::length(unit);
        // The length keeps the width right on a rotated canvas; it is measured at the lower-left
        // corner and used for the whole quad.
        for (int i : {0, 1, 2, 0, 2, 3}) {
            haloVertices.push_back({screen[i], uv[i], halo, step});
        }
    }
    // The halos of the whole label go in before its glyphs, otherwise a letter's halo would cover
    // the edge of its neighbour.
    if (!haloVertices.empty()) {
        batch_.Add(haloVertices.data(), haloVertices.size(), font.texture(), UiBatch::Kind::Text);
    }
    batch_.Add(vertices.data(), vertices.size(), font.texture(), UiBatch::Kind::Text);
    ++drawn_;
}

} // namespace ph
