// Every engine component that screen data can name, with its fields and actions.
// Game behaviours are registered in src/app/GameTypes.cpp.

#include "platform/EngineTypes.h"

#include "platform/Button.h"
#include "platform/TypeRegistry.h"

namespace ph {

void RegisterEngineTypes() {
    // [SECTION] Scene and 3D

    // [SECTION] User interface
    TypeRegistry::Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick);

    // [SECTION] Audio and effects
}

} // namespace ph
