/*
 * Lays out a full-screen advert and keeps the touches meant for it from the game. AdLayout fits a
 * fixed portrait frame, centred, into the screen; Run tests the close button against that layout,
 * steps the provider, and then works out from heldFingers_ whether to hide the input.
 */
#include "platform/ads/AdOverlay.h"

#include "platform/ads/AdProvider.h"
#include "platform/core/Engine.h"

#include <algorithm>

namespace ph {

namespace {
constexpr float kFrameWidth = 1080, kFrameHeight = 1920;

// A rectangle of the 1080 × 1920 frame (lower-left origin) in screen pixels.
Rect Place(Vec2 screen, float x, float y, float width, float height) {
    // On a 1920 × 1080 screen k is 0.5625, so the frame is 607.5 pixels wide and starts at x =
    // 656.25.
    float k = AdLayout::Scale(screen);
    Vec2 origin = (screen - Vec2(kFrameWidth, kFrameHeight) * k) * 0.5f;
    return {origin.x + x * k, origin.y + y * k, width * k, height * k};
}
} // namespace

float AdLayout::Scale(Vec2 screen) {
    // The lower bound keeps the scale positive even for a screen of zero size.
    return std::max(std::min(screen.x / kFrameWidth, screen.y / kFrameHeight), 1e-3f);
}
Rect AdLayout::Card(Vec2 screen) {
    return Place(screen, 90, 420, 900, 1180);
}
Rect AdLayout::Picture(Vec2 screen) {
    return Place(screen, 170, 820, 740, 700);
}
Rect AdLayout::Title(Vec2 screen) {
    return Place(screen, 130, 640, 820, 150);
}
Rect AdLayout::Countdown(Vec2 screen) {
    return Place(screen, 130, 470, 820, 130);
}
Rect AdLayout::CloseButton(Vec2 screen) {
    return Place(screen, 900, 1720, 140, 140);
}

bool AdOverlay::Busy(const Engine&) const {
    // Once its countdown has run out, an advert only waits for its close button.
    return AdProvider::Current().ReadOnScreen(advert_) && advert_.elapsed < advert_.seconds;
}

void AdOverlay::Run(Engine& engine) {
    AdProvider& provider = AdProvider::Current();
    Input& input = engine.input;
    bool showing = provider.Showing();
    if (showing) {
        Rect close = AdLayout::CloseButton(engine.screenSize);
        for (const Touch& touch : input.touches()) {
            if (touch.phase == TouchPhase::Began && close.Contains(touch.position)) {
                provider.CloseOnScreen();
                break;
            }
        }
    }
    provider.Frame(engine.time.realSeconds);
    // Showing is read before the close and again after Frame, so both the frame an advert leaves
    // in and the one it appears in count.
    showing = showing || provider.Showing();
    for (const Touch& touch : input.touches()) {
        bool lifted = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (lifted) {
            heldFingers_.erase(touch.fingerId);
        } else if (showing) {
            heldFingers_.insert(touch.fingerId);
        }
    }
    if (input.touches().empty()) {
        heldFingers_.clear(); // fingers gone without an end (input cleared)
    }
    hiding_ = showing || !heldFingers_.empty();
    if (hiding_) {
        input.HideThisFrame();
    }
}

} // namespace ph
