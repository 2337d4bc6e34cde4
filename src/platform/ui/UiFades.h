#pragma once
// The cross-fades of the user interface (UiVisual::CrossFadeAlpha): a frame
// pass that advances every running fade by the frame's game or real seconds,
// before the pointer events and any behaviour step. AddEnginePasses adds it.

#include "platform/core/FramePass.h"

#include <vector>

namespace ph {

class UiVisual;

class UiFades : public FramePass {
public:
    void Run(Engine& engine) override;
    // A fade is running.
    bool Busy(const Engine& engine) const override;
    const char* PassName() const override { return "user interface fades"; }

private:
    std::vector<UiVisual*> visuals_; // kept from frame to frame for its capacity
};

} // namespace ph
