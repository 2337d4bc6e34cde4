#pragma once
// The colour behind a colouring scene's herd: sets the main camera's
// background colour once the camera is there (the colouring controller clones
// it on start). Sits on the scene's setting, the ground the herd stands on,
// which is screen data outside the object tagged "Scene" and so no part.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"

#include <vector>

namespace ph {

class Engine;

class Backdrop : public Behaviour {
    PH_COMPONENT(Backdrop)
public:
    void OnStart() override;
    void OnUpdate() override;

    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f}; // = (0.19, 0.3, 0.47, 1), the camera's own
    bool applied = false; // = false; set once the main camera has the colour

    // The material colours of the setting's meshes (the ground and what stands
    // on it), beside the first Backdrop of the screen; none without one. The
    // screenshot checks tell the setting from the model by them.
    static std::vector<Color> SettingColours(Engine& engine);

private:
    void Apply();
};

} // namespace ph
