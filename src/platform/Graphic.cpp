/*
 * Runs the alpha fade and the hit test shared by visible elements. CrossFadeAlpha records a fade,
 * TickFade advances it frame by frame, and drawColor applies the result without changing color
 * itself. Raycast checks the flags first, then the rectangle, and asks the filters last.
 */
#include "platform/Graphic.h"

#include "platform/Canvas.h"
#include "platform/RaycastFilter.h"
#include "platform/RectTransform.h"
#include "platform/SceneObject.h"
#include "platform/UiGeometry.h"

#include <algorithm>

namespace ph {

// [SECTION] Cross-fade

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (duration <= 0 || !object().activeInHierarchy()) {
        fadeAlpha_ = alpha;
        fade_ = Fade{};
        return;
    }
    // Starts from the current alpha, so replacing a half-finished fade causes no jump.
    fade_ = Fade{true, ignoreTimeScale, fadeAlpha_, alpha, duration, 0};
}

void Graphic::TickFade(float deltaTime, float unscaledDeltaTime) {
    if (!fade_.running) {
        return;
    }
    fade_.elapsed += fade_.realTime ? unscaledDeltaTime : deltaTime;
    // duration is above 0 here, as CrossFadeAlpha starts no other fade. Going from 1 to 0 in 0.5
    // seconds, 0.125 elapsed gives t = 0.25 and alpha 0.75.
    float t = std::min(fade_.elapsed / fade_.duration, 1.0f);
    fadeAlpha_ = fade_.from + (fade_.to - fade_.from) * t;
    if (t >= 1) {
        // Ends on the exact target, free of rounding.
        fadeAlpha_ = fade_.to;
        fade_.running = false;
    }
}

Color Graphic::drawColor() const {
    Color c = color;
    c.a *= fadeAlpha_;
    return c;
}

// [SECTION] Geometry and hits

bool Graphic::FiltersAccept(Vec2 screenPoint) const {
    for (auto& c : object().components()) {
        if (!c->enabled) {
            continue;
        }
        if (auto* filter = dynamic_cast<const RaycastFilter*>(c.get())) {
            if (!filter->IsRaycastLocationValid(screenPoint, nullptr)) {
                return false;
            }
        }
    }
    return true;
}

bool Graphic::Raycast(Vec2 screenPoint) const {
    const SceneObject& o = object();
    if (!enabled || !raycastTarget || o.pendingDestroy() || !o.activeInHierarchy()) {
        return false;
    }
    Vec2 local;
    if (!ui::ScreenPointToLocal(o, screenPoint, local) || !ui::LocalRect(o).Contains(local)) {
        return false;
    }
    return FiltersAccept(screenPoint);
}

RectTransform* Graphic::rectTransform() const {
    return object().Get<RectTransform>();
}

Canvas* Graphic::canvas() const {
    // Starts at the object itself, so the nearest canvas wins.
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

void Graphic::GetWorldCorners(Vec3 corners[4]) const {
    ui::WorldCorners(object(), corners);
}

} // namespace ph
