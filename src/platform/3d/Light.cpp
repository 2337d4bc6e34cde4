/*
 * Takes the light's direction from its object's transform at each call.
 */
#include "platform/3d/Light.h"

#include "platform/core/SceneObject.h"

namespace ph {

Vec3 Light::direction() const {
    return object().transform.forward();
}

} // namespace ph
