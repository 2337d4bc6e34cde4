#pragma once
// Keeps a world-space object (a marker over the model) the same size on the
// screen however near or far the main camera is and however it zooms: each
// frame its scale is set so that `height` world units of its own (its
// UiRect's height, or 1 without one) cover `screenShare` of the screen's height.

#include "platform/core/Behaviour.h"

namespace ph {

class ConstantScreenSize : public Behaviour {
    PH_COMPONENT(ConstantScreenSize)
public:
    float screenShare = 0.07f; // = 0.07 of the screen's height

    void OnStart() override { Fit(); }
    void OnUpdate() override { Fit(); }
    // Sets the scale for the main camera as it stands now.
    void Fit();
};

} // namespace ph
