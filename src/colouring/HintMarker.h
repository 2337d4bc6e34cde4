#pragma once
// Where a hint marker for a part stands: the part's position raised by the
// height of its world-space bounds plus one, (0, h + 1, 0). The hint places
// its markers there; painting the part removes those standing there.

#include "platform/base/Math.h"

namespace ph {

class MeshRenderer;

struct HintMarker {
    static Vec3 PositionOver(const MeshRenderer& part);
};

} // namespace ph
