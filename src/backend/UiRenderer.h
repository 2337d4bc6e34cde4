#pragma once
// The user interface over the 3D scene, in the engine's draw order
// (CollectGraphics, back to front): images with their sprites, colours and
// fills, text labels, and the pressed look of buttons (darkened while
// Button::pressedVisual). Graphics inside a scroll view are clipped to its
// viewport. World-space canvases are projected with the 3D pass's camera and
// drawn over the scene.

#include "backend/TextureCache.h"
#include "backend/UiBatch.h"
#include "platform/base/Math.h"

#include <functional>
#include <memory>
#include <string>

namespace ph {

class Engine;
class FontAtlas;
class Image;
class Text;
struct UiDrawItem;

class UiRenderer {
public:
    explicit UiRenderer(const std::string& fontFile);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `viewProjection` places world-space canvases (the 3D pass's camera).
    void Draw(Engine& engine, int width, int height, const Mat4& viewProjection, int originX = 0,
              int originY = 0);

    TextureCache& textures() { return textures_; }
    FontAtlas* font() { return font_.get(); }
    std::size_t graphicsDrawn() const { return drawn_; }

    static constexpr float kPressedShade = 0.7f; // colour share of a pressed button
    // Text halo: its width as a share of the font size, its opacity, and its
    // colour behind light text and behind dark text.
    static constexpr float kHaloShare = 0.08f;
    static constexpr float kHaloAlpha = 0.85f;
    static constexpr Color kDarkHalo{0.08f, 0.08f, 0.1f, 1};
    static constexpr Color kLightHalo{1, 1, 1, 1};

private:
    using Project = std::function<Vec2(const Vec3&)>;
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
};

} // namespace ph
