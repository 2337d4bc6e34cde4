#pragma once
// A component with engine steps. Override only what you use; each step runs on
// the frame thread and an exception it throws is logged by the engine and ends
// that step alone.
//
// Order for a screen: OnLoad of every active behaviour when the screen opens,
// then OnStart of each before its first frame, then each frame: input, OnUpdate
// of every enabled behaviour on an active object (in creation order), frame
// routines, OnGui, end-of-frame removal and screen switch. A behaviour on an
// object cloned during a frame gets OnLoad at the clone and OnStart at the
// beginning of the next frame.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/ScreenNeeds.h"

#include <string>

namespace ph {

class Behaviour : public Component {
public:
    virtual void OnLoad() {}   // once, when the object is first active
    virtual void OnStart() {}  // once, before the first OnUpdate
    virtual void OnUpdate() {} // each frame
    virtual void OnGui() {}    // each frame, in the immediate-mode GUI pass
    // Whether its OnUpdate changes things from frame to frame with no input
    // (an animation playing, particles alive, a sound keeping its time): the
    // engine then needs every frame (Engine::SecondsUntilFrameNeeded). = false
    virtual bool Animating() const { return false; }
    // What the screen `screenName` must supply (see ScreenNeeds.h); asked once
    // the screen is built, its references resolved, before any OnLoad. = nothing
    virtual ScreenNeeds Needs(const std::string& screenName) const {
        (void)screenName;
        return {};
    }

    // Starts a frame routine owned by this behaviour; it runs at once until its
    // first wait.
    void StartRoutine(Routine routine);

    bool loaded() const { return loaded_; }
    bool started() const { return started_; }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

private:
    friend class Engine;
    bool loaded_ = false;
    bool started_ = false;
};

} // namespace ph
