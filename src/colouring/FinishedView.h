#pragma once
// The finished picture, on the painting screen's canvas: once the scene
// celebrates, the view frames the animated herd above the completion card
// (all the places its turn and its animation take it), the hint button is
// switched off with its look, and the "view" button hides the interface to
// look at the herd on the whole screen; the next tap brings the interface back.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"

#include <cstdint>
#include <vector>

namespace ph {

class GameManager;
class SceneObject;

class FinishedView : public Behaviour {
    PH_COMPONENT(FinishedView)
public:
    static constexpr float kMoveSeconds = 0.6f;
    static constexpr const char* kViewButtons = "ViewButtons"; // find and fit: hidden then
    // Room beyond the sampled poses of the herd's animation.
    static constexpr float kAnimationSlack = 1.05f;
    static constexpr int kAnimationSamples = 12; // poses sampled over a clip
    static constexpr int kTurnSteps = 16;        // corners of the circle the herd turns in

    void OnUpdate() override;
    // The "view" button: hides the interface and frames the herd on the
    // whole screen.
    void ViewHerd();

    bool interfaceHidden() const { return hidden_; }

    // Points around everything the herd under `root` covers while it turns
    // about the root's up axis and plays its animation: a prism over the
    // circle of its farthest vertex in any sampled pose, from its lowest to its
    // highest point, with kAnimationSlack.
    static std::vector<Vec3> TurningHerdPoints(const SceneObject& root);

private:
    void FrameHerd(float seconds);
    void ShowInterface(bool shown);

    ComponentRef<GameManager> gm_;
    bool framed_ = false;
    bool hidden_ = false;
    std::int64_t hiddenAtFrame_ = -1;
};

} // namespace ph
