#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace ph {

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (SceneObject* o = object().parent(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            root = c;
        }
    }
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::WorldSpace) {
        return 1;
    }
    return std::max(engine().screenSize.x, 1.0f) / kReferenceWidth;
}

Vec2 Canvas::size() const {
    Vec2 screen = glm::max(engine().screenSize, Vec2(1, 1));
    return {kReferenceWidth, kReferenceWidth * screen.y / screen.x};
}

Rect Canvas::rect() const {
    Vec2 s = size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
}

void Canvas::PlaceOnScreen() {
    Vec2 screen = glm::max(engine().screenSize, Vec2(1, 1));
    float k = screen.x / kReferenceWidth;
    Transform& t = object().transform;
    t.SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.SetLocalRotation(Quat(1, 0, 0, 0));
    t.SetLocalScale({k, k, k});
}

} // namespace ph
