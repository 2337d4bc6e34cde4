#pragma once
// The full-screen advert over the game, as a frame pass (AddEnginePasses adds
// it first, before the user interface's passes): each frame, right after input
// and the work handed off from other threads, it
//  1. closes the advert on screen when a finger begins a touch on its close
//     button (AdLayout::CloseButton);
//  2. advances the ad provider by the frame's real seconds (AdProvider::Frame:
//     countdowns, the network's clock);
//  3. hides the frame's input from the game (Input::HideThisFrame) while an
//     advert is on screen, and afterwards until every finger that touched the
//     advert has lifted, so no tap reaches the game below.
//
// AdLayout places the advert's parts in screen pixels, the same for the hit
// test here and for the window's renderer.

#include "platform/ads/AdProvider.h"
#include "platform/base/Math.h"
#include "platform/core/FramePass.h"
#include "platform/ui/UiGeometry.h"

#include <set>

namespace ph {

struct AdLayout {
    // Pixels per layout unit: a 1080 × 1920 portrait frame fitted into the screen.
    static float Scale(Vec2 screen);
    static Rect Card(Vec2 screen);
    static Rect Picture(Vec2 screen);
    static Rect Title(Vec2 screen);
    static Rect Countdown(Vec2 screen);
    static Rect CloseButton(Vec2 screen);
};

class AdOverlay : public FramePass {
public:
    void Run(Engine& engine) override;
    const char* PassName() const override { return "advert overlay"; }
    // An advert's countdown runs.
    bool Busy(const Engine& engine) const override;
    // The game's input was hidden this frame.
    bool hidingInput() const { return hiding_; }

private:
    std::set<int> heldFingers_; // fingers down while an advert showed
    bool hiding_ = false;
    mutable AdOnScreen advert_; // Busy's read of the advert on screen (its strings' capacity kept)
};

} // namespace ph
