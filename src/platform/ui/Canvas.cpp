/*
 * Maps the units of an overlay canvas to screen pixels. The shape test in IsWide decides which
 * axis has a fixed length, and scale, size and Transform all follow from it, so size times scale
 * gives the screen back. Screen sizes are raised to at least 1 × 1, which keeps the divisions away
 * from zero.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace ph {

// Climbs to the top without stopping at the first canvas found, so the last hit is the outermost.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (SceneObject* o = object().parent(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            root = c;
        }
    }
    return root;
}

bool Canvas::IsWide(Vec2 screenPixels) {
    Vec2 screen = glm::max(screenPixels, Vec2(1, 1));
    // Compares the aspects by cross-multiplying. Exactly 3:4 is not wide: for 768 × 1024 both
    // sides are 1105920.
    return screen.x * kWideHeight > screen.y * kReferenceWidth;
}

namespace {
// Screen pixels per canvas unit of an overlay canvas.
float PixelsPerUnit(Vec2 screenPixels) {
    Vec2 screen = glm::max(screenPixels, Vec2(1, 1));
    return Canvas::IsWide(screen) ? screen.y / Canvas::kWideHeight
                                  : screen.x / Canvas::kReferenceWidth;
}
} // namespace

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) {
        return 1;
    }
    return PixelsPerUnit(engine().screenSize);
}

Vec2 Canvas::size() const {
    Vec2 screen = glm::max(engine().screenSize, Vec2(1, 1));
    if (IsWide(screen)) {
        // A 1920 × 1080 screen gives 2560 × 1440 units, at 0.75 pixels per unit.
        return {kWideHeight * screen.x / screen.y, kWideHeight};
    }
    return {kReferenceWidth, kReferenceWidth * screen.y / screen.x};
}

Rect Canvas::rect() const {
    Vec2 s = size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

void Canvas::PlaceOnScreen() {
    Vec2 screen = glm::max(engine().screenSize, Vec2(1, 1));
    float k = PixelsPerUnit(screen);
    Transform& t = object().transform;
    t.SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.SetLocalRotation(Quat(1, 0, 0, 0));
    t.SetLocalScale({k, k, k});
}

} // namespace ph
