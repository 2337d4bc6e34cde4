/*
 * Takes the light's direction from its object's forward axis.
 */
#include "platform/Light.h"

#include "platform/SceneObject.h"

namespace ph {

Vec3 Light::direction() const {
    return object().transform.forward();
}

} // namespace ph
