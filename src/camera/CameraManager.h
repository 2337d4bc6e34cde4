#pragma once
// Touch control of the colouring screen's camera: one finger turns the view
// about the object tagged "Plane" (yaw freely, pitch within a height band),
// two fingers zoom (pinch) or pan (both the same way). Only this camera's
// position, orientation and field of view change.
//
// When the screen starts, the camera keeps the orientation and field of view
// the screen data gives it and stands at the distance that shows the whole
// herd (the object tagged "AnimalsNoColor", else the one tagged "Scene") inside
// the part of the screen the user interface leaves free (ViewFraming on the
// same object); that pose is the view's start.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"

namespace ph {

class CameraManager : public Behaviour {
    // Field and operation names are fixed by the game's design; do not rename.
    PH_COMPONENT(CameraManager)
public:
    void OnLoad() override;
    void OnUpdate() override;

    // Fits the herd into the free part of the screen from the screen data's
    // orientation, and makes it the start of the view; the camera moves there
    // when `move`. Nothing without a ViewFraming on this object or without a
    // herd. A screen that changes its size (a window resized, a phone turned)
    // gets a new start, and a camera still at the old one moves to it.
    void FitStart(bool move = true);

    Vec2 fPos1{0, 0};     // first finger when the second touched down
    Vec2 deltaPos1{0, 0}; // the single finger's movement in the last frame
    Vec2 fPos2{0, 0};     // second finger when it touched down
    Vec2 newPos1{0, 0};   // first finger's latest position in a two-finger gesture
    Vec2 newPos2{0, 0};   // second finger's latest position in a two-finger gesture

    static constexpr const char* kPlaneTag = "Plane"; // the object turned about
    static constexpr float kTurnSpeed = 5.0f;         // degrees per pixel per second
    static constexpr float kMinHeight = 5.0f;         // world units
    static constexpr float kMaxHeight = 38.0f;        // world units
    static constexpr float kPanSpeed = 12.0f;         // world units per second
    static constexpr float kZoomRate = 0.99f;         // share of the gap closed per second
    static constexpr float kFieldOfViewOut = 80.0f;
    static constexpr float kFieldOfViewIn = 15.0f;

private:
    void TouchControl();
    Quat startRotation_{1, 0, 0, 0};
    Vec2 fittedFor_{0, 0}; // the screen size of the last fit
    float startFieldOfView_ = 0;
    void Orbit(const Vec2& delta, float t);
    void Pinch(float t);
};

} // namespace ph
