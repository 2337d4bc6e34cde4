#pragma once
// Turns SDL's events into the engine's input: touches become fingers (stable
// ids while down), the left mouse button is one more finger, and the wheel and
// pan drags (right button, or ctrl + left button) become two-finger gestures
// (GestureEmulator). The engine's mouse follows the pointer's position but is
// never held: the finger carries the press, so the user interface sees one
// pointer and a button click counts once (the touch code of the scenes is the
// same on a phone and a desktop). Positions are
// converted from SDL's window points (origin upper-left) and normalised touch
// coordinates to drawable pixels with the origin lower-left, y up.

#include "backend/sdl/FingerIds.h"
#include "backend/sdl/GestureEmulator.h"
#include "platform/core/Input.h"

#include <SDL2/SDL.h>

#include <map>

namespace ph {

class InputFeed {
public:
    explicit InputFeed(Input& input) : input_(input), gestures_(input, ids_) {}

    // Window size in points and drawable size in pixels (they differ on high-DPI screens).
    // The game covers drawable pixels gameX .. gameX + the engine's screen width
    // (GameArea); positions are given relative to it.
    void SetViewport(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                     int gameX = 0);
    // Handles input events; returns false for the others.
    bool Handle(const SDL_Event& event);
    // Once per frame, before the engine's step.
    void Tick() { gestures_.Tick(); }
    // Lifts every finger and the mouse button (lost focus).
    void ReleaseAll();

    const GestureEmulator& gestures() const { return gestures_; }
    Vec2 FromWindowPoint(float x, float y) const;
    Vec2 FromTouch(float x, float y) const;

private:
    Vec2 screenSize() const { return Vec2(drawableWidth_, drawableHeight_); }

    Input& input_;
    FingerIds ids_;
    GestureEmulator gestures_;
    std::map<SDL_FingerID, int> touchFingers_; // SDL finger → engine finger id
    int mouseFinger_ = -1;                     // engine finger id of the left button, -1 = up
    bool leftPans_ = false;                    // the left button went down with ctrl held
    bool ctrlHeld_ = false;
    Vec2 mouse_{0, 0};
    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    int gameX_ = 0;
};

} // namespace ph
