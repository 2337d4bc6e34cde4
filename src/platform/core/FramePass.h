#pragma once
// A pass of the frame loop that is not a behaviour. Parts of the engine layer
// that must see every frame before the game does (the user interface's fades
// and pointer events) register one with Engine::AddPass.
//
// Each frame, after input and before any behaviour step, the passes run in the
// order they were added. What a pass throws is logged (the pass named) and the
// frame goes on.

namespace ph {

class Engine;

class FramePass {
public:
    virtual ~FramePass() = default;
    virtual const char* PassName() const = 0;
    virtual void Run(Engine& engine) = 0;
    // Whether the pass has work in the next frame whatever the input (a tween
    // running, a fade, a scroll gliding, an advert on screen): the engine then
    // needs its frames one after another (Engine::SecondsUntilFrameNeeded).
    virtual bool Busy(const Engine& engine) const {
        (void)engine;
        return false;
    }
};

} // namespace ph
