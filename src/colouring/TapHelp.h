#pragma once
// Help for a tap that misses: when the ray through the tap meets no grey part
// (a part with an uncoloured slot of the selected colour), the grey part whose
// outline on the screen comes nearest the tap, within a fingertip, is taken
// instead. Small parts (an eye a few pixels across) are painted without
// hitting them exactly; a part hidden behind others where it is nearest is not
// taken there.

#include "platform/base/Math.h"
#include "platform/core/ComponentRef.h"

#include <vector>

namespace ph {

class Camera;
class Collider;
class Engine;
class MeshRenderer;

class TapHelp {
public:
    // A fingertip: about 7 mm on a phone, as a share of the screen's width
    // (of its short side, so a phone turned to landscape keeps it).
    static constexpr float kReachShare = 0.09f;

    // Whether a slot of the part is grey.
    static bool IsGrey(const MeshRenderer& part);
    // The collider of the grey part (among `parts`, with an enabled collider)
    // whose outline on the screen lies nearest `tap` (screen pixels), no
    // further than kReachShare of the screen's short side; a part inside whose
    // outline the tap lies is at distance 0. A part is taken only where a ray
    // from the camera meets it first. Null when there is none.
    static Collider*
    NearestGreyPart(Engine& engine, const std::vector<ComponentRef<MeshRenderer>>& parts, Vec2 tap);
    // The distance on the screen from `tap` to the part's outline seen by
    // `camera` (0 inside); infinity when no triangle of the part lies in front
    // of the camera. `probes` gets screen points inside the triangles nearest
    // the tap, nearest first, where a ray would show whether the part is seen.
    static float ScreenDistance(const Camera& camera, const MeshRenderer& part, Vec2 tap,
                                std::vector<Vec2>& probes);
};

} // namespace ph
