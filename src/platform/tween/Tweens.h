#pragma once
// Position animations of scene objects: from the object's world position when
// the animation starts to a fixed end, over a duration in game time (it
// follows the time scale and stands still at 0), shaped by a named easing,
// with an action on completion. Each frame (a frame pass that AddEnginePasses
// adds, before the user interface's) every running animation places its
// object at start + (end - start) · ease(t), t = elapsed / duration; at t = 1
// the object stands exactly at the end and the action runs.
//
// A later animation of the same object replaces one still running (whose
// action then never runs). An animation whose object is removed ends
// silently. Moving a UI object moves its rectangle (UiRect.h).

#include "platform/base/Math.h"
#include "platform/core/FramePass.h"
#include "platform/core/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ph {

class Engine;
class SceneObject;

// Easing curves of normalised time t in 0..1: 0 at the start, 1 at the end.
enum class Ease {
    Linear,  // t
    SineOut, // sin(t·π/2)
    CubicIn, // t³
};
float Evaluate(Ease ease, float t);
// "Linear", "SineOut", "CubicIn".
const char* EaseName(Ease ease);
std::optional<Ease> EaseFromName(const std::string& name);

class Tweens : public FramePass {
public:
    // The pass of this engine; throws std::logic_error when it was never added.
    static Tweens& Of(const Engine& engine);

    // Starts moving `object` to the world position `end` over `seconds` of game
    // time (0 or less: at once, on the next frame). Returns the animation's id.
    std::uint64_t MovePosition(SceneObject& object, const Vec3& end, float seconds, Ease ease,
                               std::function<void()> onComplete = {});
    // Whether an animation moves the object now.
    bool IsMoving(const SceneObject& object) const;
    std::size_t runningCount() const { return running_.size(); }

    void Run(Engine& engine) override;
    bool Busy(const Engine&) const override { return !running_.empty(); }
    const char* PassName() const override { return "tweens"; }

private:
    struct Move {
        std::uint64_t id;
        ObjectRef object;
        Vec3 start, end;
        float seconds, elapsed = 0;
        Ease ease;
        std::function<void()> onComplete;
    };
    std::vector<Move> running_;
    // Scratch of Run, kept from frame to frame for its capacity.
    std::vector<Move> now_, still_;
    std::vector<std::function<void()>> completed_;
    std::uint64_t nextId_ = 1;
};

} // namespace ph
