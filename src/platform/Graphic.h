#pragma once
// Base of the visible user-interface elements (Image, Text): a colour, an
// extra alpha multiplier that cross-fades over time, and the hit test that
// pointers use.
//
// Fades: CrossFadeAlpha moves fadeAlpha() from its current value to `alpha`
// linearly over `duration` seconds, counted in real time when ignoreTimeScale
// (so it runs on at time scale 0) and in game time otherwise. The fade is
// advanced once a frame by EventSystem::Process (from the next frame on), only
// while the object is active. A duration of 0 or less, or an inactive object,
// jumps to `alpha` at once. A new fade replaces the running one.
//
// Hit test (Raycast): the component is enabled, the object active, raycastTarget
// set, the screen point inside the rectangle (scale and rotation included), and
// every enabled RaycastFilter on the same object answers true. Alpha does not
// matter: a faded-out graphic with raycastTarget still catches pointers.

#include "platform/Component.h"
#include "platform/Math.h"

namespace ph {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White(); // = white
    bool raycastTarget = true;    // = true; false lets pointers through

    // [SECTION] Cross-fade
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float fadeAlpha() const { return fadeAlpha_; } // = 1
    bool fading() const { return fade_.running; }
    // Advances the fade by one frame (EventSystem::Process).
    void TickFade(float deltaTime, float unscaledDeltaTime);
    // What the renderer draws: color with its alpha multiplied by fadeAlpha().
    Color drawColor() const;

    // [SECTION] Geometry and hits
    bool Raycast(Vec2 screenPoint) const;
    // Whether every enabled RaycastFilter on this object lets the point through.
    bool FiltersAccept(Vec2 screenPoint) const;
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    void GetWorldCorners(Vec3 corners[4]) const;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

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
