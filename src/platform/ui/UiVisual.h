#pragma once
// Base of the visible user-interface elements (Image, Text): a colour, an
// extra alpha multiplier that cross-fades over time, and the hit test that
// pointers use.
//
// Fades: CrossFadeAlpha moves fadeAlpha() from its current value to `alpha`
// linearly over `duration` seconds, counted in real time when ignoreTimeScale
// (so it runs on at time scale 0) and in game time otherwise. The fade is
// advanced once a frame by UiPointerEvents::Process (from the next frame on), only
// while the object is active. A duration of 0 or less, or an inactive object,
// jumps to `alpha` at once. A new fade replaces the running one. A visual
// with `fadeWith` set is drawn with that object's fade instead of its own (a
// backdrop that fades with its text).
//
// Hit test (HitTest): the component is enabled, the object active, catchesPointer
// set, the screen point inside the rectangle (scale and rotation included), and
// every enabled UiHitFilter on the same object answers true. Alpha does not
// matter: a faded-out graphic with catchesPointer still catches pointers.

#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

namespace ph {

class Canvas;
class UiRect;

class UiVisual : public Component {
public:
    Color color = Color::White(); // = white
    bool catchesPointer = true;   // = true; false lets pointers through
    ObjectRef fadeWith;           // = none; an object whose first visual's fade this one shows

    // [SECTION] Cross-fade
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float fadeAlpha() const { return fadeAlpha_; } // = 1
    bool fading() const { return fade_.running; }
    // Advances the fade by one frame (UiPointerEvents::Process).
    void TickFade(float gameSeconds, float realSeconds);
    // What the renderer draws: color with its alpha multiplied by fadeAlpha()
    // (by the fadeWith object's first visual's, when there is one).
    Color drawColor() const;

    // [SECTION] Geometry and hits
    bool HitTest(Vec2 screenPoint) const;
    // Whether every enabled UiHitFilter on this object lets the point through.
    bool FiltersAccept(Vec2 screenPoint) const;
    UiRect* uiRect() const;
    Canvas* canvas() const;
    void GetWorldCorners(Vec3 corners[4]) const;

protected:
    UiVisual() = default;
    UiVisual(const UiVisual&) = default;

private:
    struct Fade {
        bool running = false;
        bool realTime = false;
        float from = 1, to = 1, duration = 0, elapsed = 0;
    };
    float fadeAlpha_ = 1;
    Fade fade_;
};

} // namespace ph
