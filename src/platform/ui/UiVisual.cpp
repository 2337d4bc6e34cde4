/*
 * Gives a visual its fading alpha and decides whether a screen point hits it. CrossFadeAlpha
 * records a fade, TickFade advances it, and drawColor multiplies the result into the colour.
 * HitTest goes from state flags to the rectangle and then to the filters.
 */
#include "platform/ui/UiVisual.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiHitFilter.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace ph {

// [SECTION] Cross-fade

void UiVisual::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The test for 0 also protects TickFade, which divides by the duration. Resetting fade_ stops
    // a running fade, which would otherwise overwrite the alpha set here.
    if (duration <= 0 || !object().activeWithParents()) {
        fadeAlpha_ = alpha;
        fade_ = Fade{};
        return;
    }
    fade_ = Fade{true, ignoreTimeScale, fadeAlpha_, alpha, duration, 0};
}

void UiVisual::TickFade(float gameSeconds, float realSeconds) {
    if (!fade_.running) {
        return;
    }
    fade_.elapsed += fade_.realTime ? realSeconds : gameSeconds;
    // Fading from 1 to 0 over 0.5 seconds, 0.125 elapsed gives t = 0.25 and alpha 0.75. A long
    // frame is capped at the end value.
    float t = std::min(fade_.elapsed / fade_.duration, 1.0f);
    fadeAlpha_ = fade_.from + (fade_.to - fade_.from) * t;
    if (t >= 1) {
        fadeAlpha_ = fade_.to;
        fade_.running = false;
    }
}

Color UiVisual::drawColor() const {
    Color c = color;
    const UiVisual* shown = nullptr;
    if (SceneObject* source = fadeWith.get()) {
        shown = source->Get<UiVisual>();
    }
    // Uses the other visual's own fade and ignores that one's fadeWith, so links are not followed
    // further.
    c.a *= shown ? shown->fadeAlpha() : fadeAlpha_;
    return c;
}

// [SECTION] Geometry and hits

bool UiVisual::FiltersAccept(Vec2 screenPoint) const {
    for (auto& c : object().components()) {
        if (!c->enabled) {
            continue;
        }
        if (auto* filter = dynamic_cast<const UiHitFilter*>(c.get())) {
            if (!filter->Accepts(screenPoint, nullptr)) {
                return false;
            }
        }
    }
    return true;
}

bool UiVisual::HitTest(Vec2 screenPoint) const {
    const SceneObject& o = object();
    if (!enabled || !catchesPointer || o.pendingDestroy() || !o.activeWithParents()) {
        return false;
    }
    Vec2 local;
    // `local` is read only when the conversion succeeded. Filters come last, so from here they are
    // asked only about points inside the rectangle.
    if (!ui::ScreenPointToLocal(o, screenPoint, local) || !ui::LocalRect(o).Contains(local)) {
        return false;
    }
    return FiltersAccept(screenPoint);
}

UiRect* UiVisual::uiRect() const {
    return object().Get<UiRect>();
}

Canvas* UiVisual::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

void UiVisual::GetWorldCorners(Vec3 corners[4]) const {
    ui::WorldCorners(object(), corners);
}

} // namespace ph
