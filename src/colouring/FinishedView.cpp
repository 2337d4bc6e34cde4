/*
 * Waits for the controller's celebration flag, then once retires the hint and find controls and
 * frames the herd. From then on ShowInterface switches the canvas off and on and frames the herd
 * again each time, as the free area depends on the interface shown. The framing uses points that
 * enclose the whole turn and animation, so the camera need not follow the herd.
 */
#include "colouring/FinishedView.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "platform/3d/Animation.h"
#include "platform/3d/ViewFit.h"
#include "platform/ViewFraming.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ph {

std::vector<Vec3> FinishedView::TurningHerdPoints(const SceneObject& root) {
    // Every pose of the herd's animations (sampled over the playing clip, or
    // the first), then the animations put back where they are.
    std::vector<Animation*> animations = root.GetInChildren<Animation>();
    std::vector<Vec3> vertices;
    // Both ends are included, which makes 13 poses: a clip of 2.4 seconds is sampled every 0.2.
    for (int k = 0; k <= kAnimationSamples; ++k) {
        for (Animation* animation : animations) {
            const AnimationClip* clip = animation->currentClip();
            if (!clip && !animation->clips.empty()) {
                clip = &animation->clips.front();
            }
            if (clip) {
                clip->Apply(clip->duration * static_cast<float>(k) / kAnimationSamples);
            }
        }
        std::vector<Vec3> pose = ViewFit::PointsOf(root);
        vertices.insert(vertices.end(), pose.begin(), pose.end());
        // Without animations every pass would give the same pose, so one is enough.
        if (animations.empty()) {
            break;
        }
    }
    for (Animation* animation : animations) {
        if (const AnimationClip* clip = animation->currentClip()) {
            // Sampling posed the real objects, so each playing clip is applied again at its own
            // time before the next frame is drawn.
            clip->Apply(animation->time());
        }
    }
    if (vertices.empty()) {
        return {};
    }
    const Vec3 origin = root.transform.position();
    const Vec3 up = root.transform.up();
    float radius = 0, low = 1e30f, high = -1e30f;
    for (const Vec3& v : vertices) {
        Vec3 d = v - origin;
        float along = glm::dot(d, up);
        low = std::min(low, along);
        high = std::max(high, along);
        // What remains of d without its part along the axis is the vertex's distance from the
        // axis.
        radius = std::max(radius, glm::length(d - up * along));
    }
    // The polygon's corners stand out so that its sides still hold the circle.
    radius *= kAnimationSlack / std::cos(glm::pi<float>() / kTurnSteps);
    // The slack is spread evenly about the middle: a herd from 0 to 10 gets a half height of 5.25
    // and reaches from -0.25 to 10.25.
    float middle = 0.5f * (low + high);
    float halfHeight = 0.5f * (high - low) * kAnimationSlack;
    // The helper axis must not be nearly parallel to up, or the cross product would shrink towards
    // zero and could not be normalized.
    Vec3 side = std::abs(up.x) < 0.9f ? glm::normalize(glm::cross(up, kRight))
                                      : glm::normalize(glm::cross(up, kForward));
    Vec3 other = glm::cross(up, side);
    std::vector<Vec3> points;
    for (int i = 0; i < kTurnSteps; ++i) {
        float a = 2 * glm::pi<float>() * static_cast<float>(i) / kTurnSteps;
        // For a farthest vertex at 10 the corners lie about 10.71 from the axis and the middles of
        // the sides at 10.5.
        Vec3 round = (side * std::cos(a) + other * std::sin(a)) * radius;
        points.push_back(origin + round + up * (middle - halfHeight));
        points.push_back(origin + round + up * (middle + halfHeight));
    }
    return points;
}

void FinishedView::OnUpdate() {
    Engine& e = engine();
    if (!gm_) {
        gm_ = e.FindComponent<GameManager>();
    }
    GameManager* gm = gm_.get();
    if (!gm || !gm->celeParticlesOrNot) {
        return;
    }
    if (!framed_) {
        framed_ = true;
        // The hint is spent with the picture finished: its button hides with
        // its look and takes no taps.
        if (SceneObject* point = e.FindByName(ColouringNames::kPoint)) {
            if (Button* button = point->Get<Button>()) {
                button->enabled = false;
            }
        }
        if (SceneObject* buttons = e.FindByName(kViewButtons)) {
            buttons->Deactivate(); // nothing left to find
        }
        FrameHerd(kMoveSeconds);
    }
    // The frame check keeps the press that hid the interface from bringing it back in the same
    // frame.
    if (hidden_ && e.time.frameCount > hiddenAtFrame_ && e.input.primaryPressedThisFrame()) {
        ShowInterface(true);
    }
}

void FinishedView::ViewHerd() {
    if (hidden_) {
        return;
    }
    ShowInterface(false);
}

void FinishedView::ShowInterface(bool shown) {
    hidden_ = !shown;
    hiddenAtFrame_ = engine().time.frameCount;
    if (Canvas* canvas = object().Get<Canvas>()) {
        // Only the Canvas component is switched: this component sits on the same object and must
        // go on updating to notice the tap that ends the full view.
        canvas->enabled = shown;
    }
    // Comes after the canvas change so that the free area is measured with the new state.
    FrameHerd(kMoveSeconds);
}

void FinishedView::FrameHerd(float seconds) {
    Engine& e = engine();
    GameManager* gm = e.FindComponent<GameManager>();
    ViewFraming* framing = ViewFraming::OfMain(e);
    SceneObject* root = gm ? gm->allObject.get() : nullptr;
    if (!framing || !root) {
        return;
    }
    std::vector<Vec3> points = TurningHerdPoints(*root);
    if (points.empty()) {
        return;
    }
    // The start's rotation is preferred, so any turning done while painting does not affect the
    // finished view.
    const Quat rotation =
        framing->start() ? framing->start()->rotation : framing->object().transform.rotation();
    framing->MoveTo(framing->Framing(points, rotation, framing->FreeArea()), seconds);
}

} // namespace ph
