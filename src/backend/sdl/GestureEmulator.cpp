/*
 * Plays wheel turns and pan drags as pairs of synthetic fingers, left and right of a centre. Wheel
 * presses a pinch's fingers and sets a target separation, which Tick approaches by one step per
 * frame before it lifts them; a pan moves only through MovePan. The two gestures do not overlap:
 * Wheel does nothing during a pan, and BeginPan ends a pinch first.
 */
#include "backend/sdl/GestureEmulator.h"

#include <algorithm>
#include <cmath>

namespace ph {

void GestureEmulator::Wheel(float notches, Vec2 at, Vec2 screenSize) {
    if (pan_.active || notches == 0.0f) {
        return;
    }
    bool outwards = notches > 0.0f;
    if (pinch_.active && outwards != (pinch_.target >= pinch_.separation)) {
        EndPinch(); // turned the other way: a fresh pinch, so the camera sees the new direction
    }
    if (!pinch_.active) {
        pinch_.active = true;
        pinch_.fresh = true;
        pinch_.centre = at;
        // On a 540 × 960 screen the fingers start 135 pixels apart; the floor of 32 leaves room to
        // pinch inwards.
        pinch_.separation =
            std::max(kPinchStart * std::min(screenSize.x, screenSize.y), 4.0f * kMinSeparation);
        pinch_.target = pinch_.separation;
        pinch_.fingers[0] = ids_.Acquire();
        pinch_.fingers[1] = ids_.Acquire();
        Vec2 half(pinch_.separation * 0.5f, 0.0f);
        input_.PressFinger(pinch_.fingers[0], at - half);
        input_.PressFinger(pinch_.fingers[1], at + half);
    }
    // Each notch (or part of one, from touchpads) moves the fingers a few frames more.
    pinch_.target = std::max(pinch_.target * std::pow(kPinchStepFactor, notches), kMinSeparation);
    int frames = kPinchFrames * static_cast<int>(std::ceil(std::abs(notches)));
    pinch_.framesLeft = std::min(pinch_.framesLeft + frames, kMaxPinchFrames);
    // Measured from the present separation, so an extended pinch goes on without a jump. One notch
    // from 135 pixels aims at 168.75 in 6 frames, 5.625 each. Zero notches returned early, so
    // framesLeft is at least 1 here.
    pinch_.step = (pinch_.target - pinch_.separation) / static_cast<float>(pinch_.framesLeft);
}

void GestureEmulator::PlacePinch() {
    Vec2 half(pinch_.separation * 0.5f, 0.0f);
    input_.MoveFinger(pinch_.fingers[0], pinch_.centre - half);
    input_.MoveFinger(pinch_.fingers[1], pinch_.centre + half);
}

void GestureEmulator::EndPinch() {
    if (!pinch_.active) {
        return;
    }
    for (int id : pinch_.fingers) {
        input_.ReleaseFinger(id);
        ids_.Release(id);
    }
    pinch_ = Pinch{};
}

void GestureEmulator::Tick() {
    if (!pinch_.active) {
        return;
    }
    if (pinch_.fresh) {
        pinch_.fresh = false;
        return;
    }
    if (pinch_.framesLeft > 0) {
        pinch_.separation += pinch_.step;
        --pinch_.framesLeft;
        if (pinch_.framesLeft == 0) {
            // Lands exactly on the target, whatever rounding the repeated steps gathered.
            pinch_.separation = pinch_.target;
        }
        PlacePinch();
        return;
    }
    EndPinch();
}

void GestureEmulator::BeginPan(Vec2 at, Vec2 screenSize) {
    EndPinch();
    // Gives back the ids of a pan still held before new ones overwrite them.
    EndPan();
    pan_.active = true;
    pan_.anchor = at;
    pan_.spacing = std::max(kPanSpacing * std::min(screenSize.x, screenSize.y), kMinSeparation);
    pan_.fingers[0] = ids_.Acquire();
    pan_.fingers[1] = ids_.Acquire();
    Vec2 half(pan_.spacing * 0.5f, 0.0f);
    input_.PressFinger(pan_.fingers[0], at - half);
    input_.PressFinger(pan_.fingers[1], at + half);
}

void GestureEmulator::MovePan(Vec2 to) {
    if (!pan_.active) {
        return;
    }
    // The spacing stays as BeginPan set it, so a drag shifts the pair without changing its
    // separation.
    Vec2 half(pan_.spacing * 0.5f, 0.0f);
    input_.MoveFinger(pan_.fingers[0], to - half);
    input_.MoveFinger(pan_.fingers[1], to + half);
}

void GestureEmulator::EndPan() {
    if (!pan_.active) {
        return;
    }
    for (int id : pan_.fingers) {
        input_.ReleaseFinger(id);
        ids_.Release(id);
    }
    pan_ = Pan{};
}

void GestureEmulator::Cancel() {
    EndPinch();
    EndPan();
}

} // namespace ph
