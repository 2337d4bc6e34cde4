#pragma once
// The user interface over the 3D scene, in the engine's draw order
// (CollectGraphics, back to front): images with their sprites, colours and
// fills, text labels, and the pressed look of buttons (darkened while
// Button::pressedVisual). Graphics inside a scroll view are clipped to its
// viewport. World-space canvases are projected with the 3D pass's camera and
// drawn over the scene.

#include "backend/gl/TextureCache.h"
#include "backend/gl/UiBatch.h"
#include "backend/text/TextLayout.h"
#include "platform/base/Math.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ph {

class Engine;
class FontAtlas;
class Image;
class Sprite;

class UiRenderer {
public:
    explicit UiRenderer(const std::string& fontFile);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `viewProjection` places world-space canvases (the 3D pass's camera).
    // The same as Prepare, then Submit.
    void Draw(Engine& engine, int width, int height, const Mat4& viewProjection, int originX = 0,
              int originY = 0);
    // The frame's triangles, built and batched but not drawn. True when Submit
    // would draw other than the last Submit drew (or a texture was uploaded since).
    bool Prepare(Engine& engine, int width, int height, const Mat4& viewProjection, int originX = 0,
                 int originY = 0);
    // Draws what Prepare built.
    void Submit();

    TextureCache& textures() { return textures_; }
    FontAtlas* font() { return font_.get(); }
    std::size_t graphicsDrawn() const { return drawn_; }
    // Quads (two triangles each) drawn in the last Draw: those that show, in
    // the pieces left of rectangles partly covered by opaque ones.
    std::size_t quadsDrawn() const { return batch_.quads(); }
    // Draw calls of the last Draw.
    std::size_t drawCalls() const { return batch_.drawCalls(); }
    double pixelsCovered() const { return batch_.pixelsCovered(); }

    static constexpr float kPressedShade = 0.7f; // colour share of a pressed button
    // Text halo: its width as a share of the font size, its opacity, and its
    // colour behind light text and behind dark text.
    static constexpr float kHaloShare = 0.08f;
    static constexpr float kHaloAlpha = 0.85f;
    static constexpr Color kDarkHalo{0.08f, 0.08f, 0.1f, 1};
    static constexpr Color kLightHalo{1, 1, 1, 1};

private:
    // Canvas world space to screen pixels: an overlay canvas's world is the
    // screen; a world-space canvas goes through the 3D pass's camera.
    struct Project {
        const Mat4* viewProjection = nullptr; // null: overlay
        Vec2 screen{0, 0};
        Vec2 operator()(const Vec3& p) const;
    };
    // The sprite an image showed last, kept while the image names it (the
    // resource is looked up again only when Image::sprite changes).
    struct SpriteEntry {
        std::string name;
        std::shared_ptr<const Sprite> sprite;
        bool opaque = true; // no texel of the sprite (or of none: white) is transparent
        long lastUsed = 0;
    };
    // A label's glyphs as last laid out, kept while what they depend on stays
    // the same (the font is the renderer's own).
    struct LayoutEntry {
        std::string text;
        float fontSize = 0;
        Rect rect;
        Text::Alignment alignment = Text::Alignment::MiddleCenter;
        std::vector<PlacedGlyph> glyphs;
        long lastUsed = 0;
    };
    const SpriteEntry& SpriteOf(const Image& image);
    const std::vector<PlacedGlyph>& GlyphsOf(const Text& text, const Rect& rect);
    // Forgets the entries of graphics not drawn for a while (gone, or hidden).
    void DropUnused();
    // A graphic of a faceCamera canvas, turned towards the camera.
    static void FaceCamera(UiDrawItem& item, const Quat& cameraRotation);
    void DrawImage(const Image& image, const UiDrawItem& item, const Color& color,
                   const Project& project);
    void DrawText(const Text& text, const UiDrawItem& item, const Color& color,
                  const Project& project);

    UiBatch batch_;
    TextureCache textures_;
    std::unique_ptr<FontAtlas> font_;
    std::size_t drawn_ = 0;
    long frames_ = 0;
    std::uint64_t submittedUploads_ = 0; // textures_.uploads() at the last Submit
    // Keyed by the graphic; never dereferenced, so a graphic that is gone
    // only leaves an entry until DropUnused.
    std::unordered_map<const Image*, SpriteEntry> sprites_;
    std::unordered_map<const Text*, LayoutEntry> layouts_;
    // Reused from frame to frame.
    std::vector<UiDrawItem> items_;
    std::vector<Vec2> points_;
    std::vector<Vec2> uvs_; // of a picture in nine slices
    std::vector<UiVertex> vertices_;
    std::vector<UiVertex> haloVertices_;
};

} // namespace ph
