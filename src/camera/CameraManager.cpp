/*
 * Fits the camera's start pose to the herd and then moves the camera by touch. OnLoad records the
 * rotation and field of view before anything here changes them, because every later fit begins
 * from those values. OnUpdate refits first when the screen size has changed and then reads the
 * touches, passing one finger to Orbit and two to Pinch.
 */
#include "camera/CameraManager.h"

#include "platform/3d/Camera.h"
#include "platform/3d/ViewFit.h"
#include "platform/ViewFraming.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiPointerEvents.h"

#include <algorithm>

namespace ph {

namespace {
constexpr const char* kStillHerdTag = "AnimalsNoColor";
constexpr const char* kHerdTag = "Scene";
} // namespace

void CameraManager::OnLoad() {
    startRotation_ = object().transform.rotation();
    if (Camera* camera = object().Get<Camera>()) {
        startFieldOfView_ = camera->fieldOfView;
    }
    FitStart();
}

void CameraManager::OnUpdate() {
    // A zero fittedFor_ means that no fit has found any points yet, so there is no old start to
    // replace.
    if (engine().screenSize != fittedFor_ && fittedFor_ != Vec2(0, 0)) {
        const ViewFraming* framing = object().Get<ViewFraming>();
        // Worked out before FitStart overwrites the start pose it compares with.
        bool atStart =
            framing && framing->start() && !framing->moving() &&
            glm::distance(object().transform.position(), framing->start()->position) < 1e-3f;
        FitStart(atStart);
    }
    TouchControl();
}

void CameraManager::FitStart(bool move) {
    ViewFraming* framing = object().Get<ViewFraming>();
    Engine& e = engine();
    SceneObject* herd = e.FindByTag(kStillHerdTag);
    if (!herd) {
        herd = e.FindByTag(kHerdTag);
    }
    if (!framing || !herd) {
        return;
    }
    framing->minHeight = kMinHeight;
    framing->maxHeight = kMaxHeight;
    std::vector<Vec3> points = ViewFit::PointsOf(*herd);
    if (points.empty()) {
        return;
    }
    fittedFor_ = e.screenSize;
    Camera* camera = object().Get<Camera>();
    // Kept so that a fit that does not move the camera can give back the player's zoom.
    float fieldOfView = camera ? camera->fieldOfView : 0;
    if (camera && startFieldOfView_ > 0) {
        camera->fieldOfView = startFieldOfView_; // the framing starts from the screen data's
    }
    ViewFraming::Pose pose = framing->Framing(points, startRotation_, framing->FreeArea());
    if (move) {
        framing->MoveTo(pose, 0);
    } else if (camera) {
        // Only the start changes here; the camera the player has moved keeps its field of view.
        camera->fieldOfView = fieldOfView;
    }
    framing->SetStart(pose);
}

void CameraManager::TouchControl() {
    Engine& e = engine();
    const Input& input = e.input;
    float t = e.time.gameSeconds;
    if (input.touchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        if (!UiPointerEvents::Of(e).IsPointerOverUI(touch.fingerId) &&
            touch.phase == TouchPhase::Moved) {
            deltaPos1 = touch.deltaPosition;
            Orbit(deltaPos1, t);
        }
    } else if (input.touchCount() == 2) {
        if (!UiPointerEvents::Of(e).IsPointerOverUI(input.GetTouch(0).fingerId)) {
            Pinch(t);
        }
    }
}

void CameraManager::Orbit(const Vec2& delta, float t) {
    SceneObject* plane = engine().FindByTag(kPlaneTag);
    if (!plane) {
        return; // no pivot in this screen: the camera stays put
    }
    Vec3 pivot = plane->transform.position();
    Transform& camera = object().transform;
    // With delta.x of 10 pixels and t of 0.02 the yaw is 5 * 10 * 0.02 = 1 degree. Turning about
    // the vertical leaves the height as it was.
    camera.RotateAround(pivot, kUp, kTurnSpeed * delta.x * t);
    Vec3 p = camera.position();
    Vec3 axis = glm::cross(p, kUp); // (-z, 0, x)
    float height = camera.position().y;
    if (height >= kMinHeight && height <= kMaxHeight) {
        camera.RotateAround(pivot, axis, -kTurnSpeed * delta.y * t);
    }
    height = camera.position().y;
    if (height > kMaxHeight || height < kMinHeight) {
        // When the pitch just applied carried the camera out of the height band, the opposite turn
        // about the same axis takes it back.
        camera.RotateAround(pivot, axis, kTurnSpeed * delta.y * t);
    }
}

void CameraManager::Pinch(float t) {
    Engine& e = engine();
    const Touch& first = e.input.GetTouch(0);
    const Touch& second = e.input.GetTouch(1);
    // Both reference points stay fixed for the whole gesture, so the movements below are measured
    // from the second finger's touchdown, not from the last frame.
    if (second.phase == TouchPhase::Began) {
        fPos1 = first.position;
        fPos2 = second.position;
    }
    if (first.phase != TouchPhase::Moved) {
        return;
    }
    newPos1 = first.position;
    newPos2 = second.position;
    Vec2 m1 = newPos1 - fPos1;
    Vec2 m2 = newPos2 - fPos2;
    float d1 = glm::length(m1);
    float d2 = glm::length(m2);
    float d3 = glm::length(m1 + m2);
    Camera* camera = object().Get<Camera>();
    // Opposed movements cancel in the sum and like ones add up: 10 right with 8 left gives d3 = 2,
    // a zoom, while 10 right with 8 right gives 18, a pan. If one finger has not moved, d3 equals
    // the other's length and neither branch runs.
    if (d3 < d1 || d3 < d2) {
        if (!camera) {
            return;
        }
        float now = glm::distance(newPos1, newPos2);
        float before = glm::distance(fPos1, fPos2);
        // Capped at 1 so that a long frame cannot overshoot the limit. At t = 0.5 the share is
        // 0.495, which takes a field of view of 60 to 69.9 on the way to 80.
        float share = std::min(1.0f, kZoomRate * t);
        float f = camera->fieldOfView;
        if (now < before) {
            camera->fieldOfView = f + (kFieldOfViewOut - f) * share;
        } else if (now > before) {
            camera->fieldOfView = f + (kFieldOfViewIn - f) * share;
        }
    } else if (d3 > d1 && d3 > d2) {
        Camera* main = Camera::Main(e);
        if (!main) {
            return;
        }
        Transform& transform = object().transform;
        float r = glm::length(transform.position());
        auto world = [main, r](const Vec2& q) { return main->ScreenToWorldPoint(Vec3(q, r)); };
        // Only the direction of this sum is used; the pan speed is constant. The camera moves
        // against it, so the scene follows the fingers.
        Vec3 w = (world(newPos1) - world(fPos1)) + (world(newPos2) - world(fPos2));
        float length = glm::length(w);
        if (length > 0) {
            transform.Translate(-(w / length) * kPanSpeed * t, Space::World);
        }
    }
}

} // namespace ph
