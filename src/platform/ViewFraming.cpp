/*
 * Finds the part of the screen the interface leaves open, computes a camera pose that shows given
 * points inside it, and moves the camera there. FreeArea and Framing only compute; MoveTo applies
 * a pose, either at once or by storing a move in move_ that OnUpdate plays until it ends or a
 * finger interrupts it. Position and rotation live in the object's transform and the field of view
 * in its Camera, which may be absent.
 */
#include "platform/ViewFraming.h"

#include "platform/3d/Camera.h"
#include "platform/3d/ViewFit.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiPointerEvents.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace ph {

ViewFraming* ViewFraming::OfMain(Engine& engine) {
    Camera* main = Camera::Main(engine);
    return main ? main->object().Get<ViewFraming>() : nullptr;
}

Camera* ViewFraming::camera() const {
    return object().Get<Camera>();
}

Rect ViewFraming::FreeArea() const {
    Engine& e = engine();
    // At least one pixel each way, so the divisions by the screen size below cannot divide by
    // zero.
    const Vec2 screen = glm::max(e.screenSize, Vec2(1, 1));
    Vec2 lo(0, 0), hi = screen;
    for (SceneObject* cover : e.FindAllByTag(kCoverTag)) {
        const UiRect* rect = cover->Get<UiRect>();
        if (!rect) {
            continue;
        }
        const Canvas* canvas = rect->canvas();
        if (canvas && (!canvas->enabled || !canvas->rootCanvas()->enabled)) {
            continue; // its interface is hidden
        }
        Vec3 corners[4];
        rect->GetWorldCorners(corners);
        Vec2 a(std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y));
        Vec2 b(std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y));
        // Clipped to the screen first, so that only the visible part of a panel counts towards its
        // shape and its middle.
        a = glm::max(a, Vec2(0, 0));
        b = glm::min(b, screen);
        if (b.x <= a.x || b.y <= a.y) {
            continue; // off the screen (a panel slid away)
        }
        // Shares of the screen decide, not pixels. On a 1000 × 2000 screen a 900 × 300 panel takes
        // 0.9 of the width but 0.15 of the height, so it is a band; with its middle above y = 1000
        // it lowers hi.y to its smallest y.
        Vec2 size = b - a;
        Vec2 middle = (a + b) * 0.5f;
        // A band across the screen cuts from above or below; a column from a side.
        if (size.x / screen.x >= size.y / screen.y) {
            if (middle.y > screen.y * 0.5f) {
                hi.y = std::min(hi.y, a.y);
            } else {
                lo.y = std::max(lo.y, b.y);
            }
        } else if (middle.x > screen.x * 0.5f) {
            hi.x = std::min(hi.x, a.x);
        } else {
            lo.x = std::max(lo.x, b.x);
        }
    }
    // Less than a fifth left on either axis counts as too little; this also catches covers from
    // opposite sides that overlap and make the difference negative.
    if (hi.x - lo.x < screen.x * 0.2f || hi.y - lo.y < screen.y * 0.2f) {
        return Rect::FromMinMax(Vec2(0, 0), screen);
    }
    return Rect::FromMinMax(lo, hi);
}

ViewFraming::Pose ViewFraming::Framing(const std::vector<Vec3>& points, const Quat& rotation,
                                       const Rect& area) const {
    Camera* cam = camera();
    Pose pose;
    pose.rotation = rotation;
    pose.fieldOfView = cam ? cam->fieldOfView : 60.0f;
    const Vec2 screen = glm::max(engine().screenSize, Vec2(1, 1));
    // From pixels to shares of the screen: an area reaching y = 1600 of 2000 ends at 0.8. The
    // margin is then taken off those shares.
    ViewFit::Area fractions{area.min() / screen, area.max() / screen};
    fractions = ViewFit::Inset(fractions, margin);
    const float nearPlane = cam ? cam->nearClipPlane : 0.3f;
    const float aspect = screen.x / screen.y;
    // Standing further back raises a camera that looks down (lowers one that
    // looks up): a few steps bring it into the band when the view allows. A
    // camera held back that way narrows its field of view to show the points
    // as large as they would be from where it could not stand.
    const Vec3 forward = rotation * kForward;
    // Fits the points, and fits again with a larger minimum distance while the height is outside
    // the band. pushedBack ends as 0 if the first fit was accepted, else as the last distance
    // divided by the first.
    auto fit = [&](float fieldOfView, float& pushedBack) {
        float minDistance = 0;
        pushedBack = 0;
        ViewFit::Placement place;
        for (int step = 0; step < 4; ++step) {
            place = ViewFit::Fit(points, rotation, fieldOfView, aspect, fractions, nearPlane,
                                 minDistance);
            float y = place.position.y;
            float need = 0;
            if (y < minHeight && forward.y < -0.05f) {
                // Stepping back by d changes the height by -forward.y * d. At height 3 with a
                // minimum of 5 and forward.y = -0.5, need is 2.25 / 0.5 = 4.5, which lands at
                // 5.25, a little inside the band. The 0.05 threshold keeps a nearly level view
                // from asking for a huge distance.
                need = (minHeight + 0.25f - y) / -forward.y;
            } else if (y > maxHeight && forward.y > 0.05f) {
                need = (y - maxHeight + 0.25f) / forward.y;
            }
            if (need <= 0) {
                break;
            }
            if (step == 0) {
                pushedBack = place.distance;
            }
            minDistance = place.distance + need;
        }
        if (pushedBack > 0) {
            pushedBack = place.distance / pushedBack; // how much further back
        }
        return place;
    };
    float pushedBack = 0;
    ViewFit::Placement place = fit(pose.fieldOfView, pushedBack);
    // A narrower view changes the fit and with it the ratio, hence the repeats; a push of one
    // percent or less is left alone.
    for (int step = 0; step < 3 && pushedBack > 1.01f && pose.fieldOfView > kMinFieldOfView;
         ++step) {
        // Size on screen goes with 1 / (distance * tan(half angle)), so the tangent is divided by
        // the ratio: 60 degrees pushed back twice as far becomes about 32.
        float half = std::atan(std::tan(glm::radians(pose.fieldOfView) * 0.5f) / pushedBack);
        pose.fieldOfView = std::max(kMinFieldOfView, glm::degrees(half) * 2);
        place = fit(pose.fieldOfView, pushedBack);
    }
    pose.position = place.position;
    return pose;
}

ViewFraming::Pose ViewFraming::Current() const {
    Pose pose;
    pose.position = object().transform.position();
    pose.rotation = object().transform.rotation();
    if (Camera* cam = camera()) {
        pose.fieldOfView = cam->fieldOfView;
    }
    return pose;
}

void ViewFraming::MoveTo(const Pose& pose, float seconds) {
    if (seconds <= 0) {
        // A move still under way would overwrite this pose on the next update.
        move_.reset();
        object().transform.SetPosition(pose.position);
        object().transform.SetRotation(pose.rotation);
        if (Camera* cam = camera()) {
            cam->fieldOfView = pose.fieldOfView;
        }
        return;
    }
    // Starting from the current pose lets a new move replace a running one without a jump.
    move_ = Move{Current(), pose, seconds, 0};
}

void ViewFraming::OnUpdate() {
    if (!move_) {
        return;
    }
    const Input& input = engine().input;
    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch& touch = input.GetTouch(i);
        if (touch.phase == TouchPhase::Moved &&
            !UiPointerEvents::Of(engine()).IsPointerOverUI(touch.fingerId)) {
            move_.reset(); // the player takes the view over
            return;
        }
    }
    move_->elapsed += engine().time.gameSeconds;
    // The clamp makes a long last frame end exactly on the target. MoveTo stores only positive
    // durations, so the division is sound.
    float s = std::clamp(move_->elapsed / move_->seconds, 0.0f, 1.0f);
    // Smoothstep: the speed is zero at both ends, and a quarter of the time covers about 0.16 of
    // the way.
    float eased = s * s * (3 - 2 * s);
    const Pose& a = move_->from;
    const Pose& b = move_->to;
    object().transform.SetPosition(glm::mix(a.position, b.position, eased));
    object().transform.SetRotation(glm::slerp(a.rotation, b.rotation, eased));
    if (Camera* cam = camera()) {
        cam->fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * eased;
    }
    if (s >= 1) {
        // Cleared last, because a and b refer into move_.
        move_.reset();
    }
}

} // namespace ph
