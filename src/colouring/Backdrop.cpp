/*
 * Gives the main camera its background colour, trying at the start and again on each frame until
 * there is a main camera, after which the applied flag ends the work.
 */
#include "colouring/Backdrop.h"

#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"

namespace ph {

void Backdrop::OnStart() {
    Apply();
}

void Backdrop::OnUpdate() {
    Apply();
}

std::vector<Color> Backdrop::SettingColours(Engine& engine) {
    std::vector<Color> colours;
    if (Backdrop* backdrop = engine.FindComponent<Backdrop>()) {
        for (MeshRenderer* mesh : backdrop->object().GetInChildren<MeshRenderer>()) {
            for (const Material& slot : mesh->materials) {
                // One entry per material slot, so a colour shared by two slots appears twice.
                colours.push_back(slot.color);
            }
        }
    }
    return colours;
}

void Backdrop::Apply() {
    if (applied) {
        return;
    }
    if (Camera* camera = Camera::Main(engine())) {
        camera->backgroundColor = backgroundColor;
        applied = true;
    }
}

} // namespace ph
