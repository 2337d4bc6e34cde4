#pragma once
// Where a perspective camera must stand to show a set of world points inside a
// given part of the screen, looking the way it looks: the nearest distance at
// which every point projects into the part, the camera slid sideways so that
// the points sit in its middle. Exact for the points given (a model's
// vertices, or a box's corners), in closed form.

#include "platform/base/Math.h"

#include <vector>

namespace ph {

class SceneObject;

struct ViewFit {
    // A part of the screen as fractions of its size: (0, 0) lower-left, (1, 1)
    // upper-right.
    struct Area {
        Vec2 lo{0, 0};
        Vec2 hi{1, 1};
    };
    // The camera's position, and its distance along its forward axis from the
    // points' centre.
    struct Placement {
        Vec3 position{0, 0, 0};
        float distance = 0;
    };

    // The placement for a camera of `rotation`, vertical field of view
    // `fieldOfViewDegrees` and screen aspect `aspect` (width / height) that
    // shows every point inside `area`, standing at least `minDistance` back
    // and `nearPlane` in front of the nearest point. No points: the camera at
    // minDistance from the origin.
    static Placement Fit(const std::vector<Vec3>& points, const Quat& rotation,
                         float fieldOfViewDegrees, float aspect, const Area& area,
                         float nearPlane = 0.3f, float minDistance = 0);

    // The area shrunk by `margin` of its width and height on each side.
    static Area Inset(const Area& area, float margin);

    // World-space vertices of the enabled mesh renderers of active objects in
    // the hierarchy of `root` (every `stride`-th vertex of each mesh, the
    // corners of its world bounds always included).
    static std::vector<Vec3> PointsOf(const SceneObject& root, int stride = 1);
};

} // namespace ph
