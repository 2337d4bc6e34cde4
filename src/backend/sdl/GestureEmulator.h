#pragma once
// Two-finger gestures for desktop players, made of synthetic touches so that
// the camera code sees what a phone gives it:
//  - the wheel is a short pinch: two fingers around the pointer move apart
//    (wheel away from the player: zoom in) or together over a few frames, then lift;
//  - a pan drag (right button, or ctrl + left button) is two fingers side by
//    side that follow the pointer, lifted when the button is released.
// Positions are screen pixels, origin lower-left, y up.

#include "backend/sdl/FingerIds.h"
#include "platform/core/Input.h"

namespace ph {

class GestureEmulator {
public:
    GestureEmulator(Input& input, FingerIds& ids) : input_(input), ids_(ids) {}

    // A wheel turn of `notches` (positive: away from the player) at `at`. Starts a
    // pinch, or extends the one under way in the same direction (a turn the other
    // way starts afresh); ignored while a pan is held.
    void Wheel(float notches, Vec2 at, Vec2 screenSize);
    // Ends a pinch under way at once.
    void BeginPan(Vec2 at, Vec2 screenSize);
    void MovePan(Vec2 to);
    void EndPan();
    // Once per frame, before the engine's step: advances the pinch; its fingers
    // lift on the frame after their last movement.
    void Tick();
    // Lifts every synthetic finger (lost focus, screen switch).
    void Cancel();

    bool pinching() const { return pinch_.active; }
    bool panning() const { return pan_.active; }

    static constexpr int kPinchFrames = 6;           // frames a pinch moves per notch
    static constexpr int kMaxPinchFrames = 30;       // frames a pinch moves at most
    static constexpr float kPinchStepFactor = 1.25f; // separation factor per notch
    static constexpr float kPinchStart = 0.25f;      // start separation: share of the short side
    static constexpr float kPanSpacing = 0.15f;      // pan fingers apart: share of the short side
    static constexpr float kMinSeparation = 8.0f;    // pixels

private:
    struct Pinch {
        bool active = false;
        bool fresh = false; // pressed this frame: the engine sees it begin first
        int fingers[2] = {0, 0};
        Vec2 centre{0, 0};
        float separation = 0;
        float target = 0;
        float step = 0;
        int framesLeft = 0;
    };
    struct Pan {
        bool active = false;
        int fingers[2] = {0, 0};
        Vec2 anchor{0, 0};
        float spacing = 0;
    };
    void PlacePinch();
    void EndPinch();

    Input& input_;
    FingerIds& ids_;
    Pinch pinch_;
    Pan pan_;
};

} // namespace ph
