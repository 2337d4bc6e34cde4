/*
 * A part 3 units high at y = 2 gets its marker at y = 6.
 */
#include "colouring/HintMarker.h"

#include "platform/3d/MeshRenderer.h"
#include "platform/core/SceneObject.h"

namespace ph {

Vec3 HintMarker::PositionOver(const MeshRenderer& part) {
    float h = part.bounds().size.y;
    return part.object().transform.position() + Vec3(0, h + 1, 0);
}

} // namespace ph
