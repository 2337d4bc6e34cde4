#pragma once
// What the palette tells at a glance, on the palette's scroll view: each
// palette button's count of parts left to paint (its text "LeftCount"), a light
// ring inside the swatches too dark to tell from one another ("Ring", drawn
// only for them), and a fade at the palette's right end ("ScrollFade") while
// buttons lie beyond it. Runs each frame; changes a text only when its count
// changes.

#include "platform/core/Behaviour.h"

#include <string>

namespace ph {

class SceneObject;

class PaletteCues : public Behaviour {
    PH_COMPONENT(PaletteCues)
public:
    static constexpr const char* kLeftCount = "LeftCount";
    static constexpr const char* kRing = "Ring";
    static constexpr const char* kRingHole = "RingHole";
    static constexpr const char* kScrollFade = "ScrollFade";
    // Relative luminance under which a swatch gets its ring.
    static constexpr float kDarkLuminance = 0.06f;

    void OnUpdate() override;

    // Relative luminance (sRGB, 0 black .. 1 white) of a display colour.
    static float Luminance(const Color& display);

private:
    void ShowRing(SceneObject& button, const Color& swatch);
    void ShowFade();
};

} // namespace ph
