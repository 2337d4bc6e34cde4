#pragma once
// What the palette tells at a glance, on the palette's scroll view: each
// palette button's count of parts left to paint (its text "LeftCount"), a light
// ring inside the swatches too dark to tell from one another ("Ring", drawn
// only for them), and a fade at the end the palette scrolls to ("ScrollFade":
// its right end, or its lower end on a landscape screen) while buttons lie
// beyond it. Runs each frame; changes a text only when its count
// changes.

#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"

#include <string>
#include <vector>

namespace ph {

class GameManager;
class Image;
class SceneObject;
class Text;

class PaletteCues : public Behaviour {
    PH_COMPONENT(PaletteCues)
public:
    static constexpr const char* kLeftCount = "LeftCount";
    static constexpr const char* kRing = "Ring";
    static constexpr const char* kRingHole = "RingHole";
    static constexpr const char* kScrollFade = "ScrollFade";
    // Relative luminance under which a swatch gets its ring.
    static constexpr float kDarkLuminance = 0.09f;

    void OnUpdate() override;

    // Relative luminance (sRGB, 0 black .. 1 white) of a display colour.
    static float Luminance(const Color& display);

private:
    // What each palette button shows, found once (the buttons are made before
    // the first frame and only ever removed); the frames then allocate nothing.
    struct Swatch {
        ObjectRef button;
        std::size_t palette = 0; // index into allColors
        Text* count = nullptr;
        ObjectRef ring;
        Image* hole = nullptr;
    };
    void FindSwatches(GameManager& gm);
    void ShowRing(Swatch& swatch, const Color& colour);
    void ShowFade();

    ComponentRef<GameManager> gm_;
    std::vector<Swatch> swatches_;
    std::vector<std::vector<std::size_t>> slotPalette_; // per part and slot: palette index
    std::vector<int> left_;                             // per palette index: parts left
    std::vector<std::size_t> seenInPart_;               // per palette index: last part + 1
    bool found_ = false;
};

} // namespace ph
