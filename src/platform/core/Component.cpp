/*
 * Finds the engine through the owner, which must be set first.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"

namespace ph {

Engine& Component::engine() const {
    return owner_->engine();
}

} // namespace ph
