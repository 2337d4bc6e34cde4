/*
 * Advances position animations once per frame and offers the easing curves they use. MovePosition
 * queues a Move in running_; Run sorts each one into still_ or finishes it, then puts the
 * survivors back. Completion actions run last, when the lists are consistent again, so an action
 * may start a new animation, which first advances on the next Run.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace ph {

namespace {
// Slack in seconds for the end of a move: with a duration of 0.5, an elapsed 0.499995 already
// counts as finished.
constexpr float kTolerance = 1e-5f;
} // namespace

// [SECTION] Easing curves

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::SineOut:
        return std::sin(t * std::numbers::pi_v<float> * 0.5f);
    case Ease::CubicIn:
        return t * t * t;
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

const char* EaseName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::SineOut:
        return "SineOut";
    case Ease::CubicIn:
        return "CubicIn";
    }
    return "?";
}

std::optional<Ease> EaseFromName(const std::string& name) {
    // A new easing must be added to this list too, or its name is not found.
    for (Ease ease : {Ease::Linear, Ease::SineOut, Ease::CubicIn}) {
        if (name == EaseName(ease)) {
            return ease;
        }
    }
    return std::nullopt;
}

// [SECTION] An engine's tweens

Tweens& Tweens::Of(const Engine& engine) {
    if (auto* pass = engine.FindPass<Tweens>()) {
        return *pass;
    }
    throw std::logic_error("Tweens::Of: this engine has no tween pass; call "
                           "AddEnginePasses(engine) after creating it");
}

std::uint64_t Tweens::MovePosition(SceneObject& object, const Vec3& end, float seconds, Ease ease,
                                   std::function<void()> onComplete) {
    ObjectRef ref(&object);
    // Dropping the old move discards its action as well. The new one starts from wherever the
    // object stands now, so there is no jump.
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&ref](const Move& m) { return m.object == ref; }),
                   running_.end());
    Move move{nextId_++, ref,  object.transform.position(), end, seconds,
              0,         ease, std::move(onComplete)};
    running_.push_back(std::move(move));
    return running_.back().id;
}

bool Tweens::IsMoving(const SceneObject& object) const {
    return std::any_of(running_.begin(), running_.end(),
                       [&object](const Move& m) { return m.object.get() == &object; });
}

void Tweens::Run(Engine& engine) {
    float dt = engine.time.gameSeconds;
    // Actions may start animations: run them once this pass is done with the
    // list. The lists are members, kept for their capacity.
    completed_.clear();
    still_.clear();
    now_.clear();
    now_.swap(running_);
    for (Move& m : now_) {
        SceneObject* o = m.object.get();
        // The object is gone: the move is dropped along with its action.
        if (!o) {
            continue;
        }
        m.elapsed += dt;
        // Frame durations summed in float drift by a few ulps (as the routines' waits).
        float t =
            m.seconds > 0 && m.elapsed < m.seconds - kTolerance ? m.elapsed / m.seconds : 1.0f;
        if (t >= 1.0f) {
            // Sets the end itself rather than an interpolated value, so no rounding remains.
            o->transform.SetPosition(m.end);
            if (m.onComplete) {
                completed_.push_back(std::move(m.onComplete));
            }
            continue;
        }
        // From 0 to 10 with CubicIn at t = 0.5, the factor is 0.125 and the position 1.25.
        o->transform.SetPosition(m.start + (m.end - m.start) * Evaluate(m.ease, t));
        still_.push_back(std::move(m));
    }
    now_.clear();
    // Animations started meanwhile (none can be, outside actions) go after.
    still_.insert(still_.end(), std::make_move_iterator(running_.begin()),
                  std::make_move_iterator(running_.end()));
    // Must come before the actions, whose MovePosition and IsMoving calls work on running_.
    running_.swap(still_);
    still_.clear();
    for (auto& action : completed_) {
        action();
    }
    completed_.clear();
}

} // namespace ph
