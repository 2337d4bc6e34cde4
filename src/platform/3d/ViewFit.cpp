#include "platform/3d/ViewFit.h"

#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph {

// In camera space (x right, y up, z forward) a point u seen from a camera
// standing at (ox, oy, -d) relative to the points' centre lands at screen
// x = (u.x - ox) / ((u.z + d) * tx) in -1..1 (tx = tan(fov / 2) * aspect).
// Keeping it within [a0, a1] for every point is linear in ox and d, so the
// nearest d and its ox follow from two extremes per axis.
ViewFit::Placement ViewFit::Fit(const std::vector<Vec3>& points, const Quat& rotation,
                                float fieldOfViewDegrees, float aspect, const Area& area,
                                float nearPlane, float minDistance) {
    Placement out;
    if (points.empty()) {
        out.distance = minDistance;
        out.position = rotation * Vec3(0, 0, -minDistance);
        return out;
    }
    Vec3 centre(0, 0, 0);
    for (const Vec3& p : points) {
        centre += p;
    }
    centre /= static_cast<float>(points.size());
    const Quat toCamera = glm::inverse(rotation);
    const float ty = std::tan(glm::radians(fieldOfViewDegrees) * 0.5f);
    const float tx = ty * std::max(aspect, 1e-6f);
    const Vec2 lo = area.lo * 2.0f - Vec2(1, 1);
    const Vec2 hi = area.hi * 2.0f - Vec2(1, 1);
    const float inf = std::numeric_limits<float>::infinity();
    // Per axis: max of (u - hi t u.z), min of (u - lo t u.z), nearest depth.
    float maxHiX = -inf, minLoX = inf, maxHiY = -inf, minLoY = inf, minZ = inf;
    std::vector<Vec3> local;
    local.reserve(points.size());
    for (const Vec3& p : points) {
        Vec3 u = toCamera * (p - centre);
        local.push_back(u);
        maxHiX = std::max(maxHiX, u.x - hi.x * tx * u.z);
        minLoX = std::min(minLoX, u.x - lo.x * tx * u.z);
        maxHiY = std::max(maxHiY, u.y - hi.y * ty * u.z);
        minLoY = std::min(minLoY, u.y - lo.y * ty * u.z);
        minZ = std::min(minZ, u.z);
    }
    const float spanX = std::max((hi.x - lo.x) * tx, 1e-6f);
    const float spanY = std::max((hi.y - lo.y) * ty, 1e-6f);
    float d = std::max({(maxHiX - minLoX) / spanX, (maxHiY - minLoY) / spanY,
                        nearPlane - minZ + 1e-3f, minDistance});
    // Slid sideways, within what this distance allows on each axis, to where
    // the points leave as much room on one side of the area as on the other.
    auto centred = [&](int axis, float from, float to, float t, float a0, float a1) {
        for (int i = 0; i < 40 && to - from > 1e-6f; ++i) {
            float o = 0.5f * (from + to);
            float lowest = inf, highest = -inf;
            for (const Vec3& u : local) {
                float s = (u[axis] - o) / ((u.z + d) * t);
                lowest = std::min(lowest, s);
                highest = std::max(highest, s);
            }
            // Sliding the camera the positive way moves the points the other way.
            if ((lowest - a0) > (a1 - highest)) {
                from = o;
            } else {
                to = o;
            }
        }
        return 0.5f * (from + to);
    };
    float ox = centred(0, maxHiX - hi.x * tx * d, minLoX - lo.x * tx * d, tx, lo.x, hi.x);
    float oy = centred(1, maxHiY - hi.y * ty * d, minLoY - lo.y * ty * d, ty, lo.y, hi.y);
    out.distance = d;
    out.position = centre + rotation * Vec3(ox, oy, -d);
    return out;
}

ViewFit::Area ViewFit::Inset(const Area& area, float margin) {
    Vec2 size = area.hi - area.lo;
    return {area.lo + size * margin, area.hi - size * margin};
}

std::vector<Vec3> ViewFit::PointsOf(const SceneObject& root, int stride) {
    std::vector<Vec3> points;
    stride = std::max(stride, 1);
    const std::vector<MeshRenderer*> parts =
        const_cast<SceneObject&>(root).GetInChildren<MeshRenderer>();
    std::size_t count = 0;
    for (const MeshRenderer* part : parts) {
        if (part->enabled && part->mesh) {
            count += part->mesh->vertices.size() / static_cast<std::size_t>(stride) + 9;
        }
    }
    points.reserve(count);
    for (MeshRenderer* part : parts) {
        if (!part->enabled || !part->mesh) {
            continue;
        }
        // The part's matrix once, not once a vertex (as TransformPoint makes it).
        const Mat4 toWorld = part->object().transform.LocalToWorld();
        const std::vector<Vec3>& vertices = part->mesh->vertices;
        for (std::size_t i = 0; i < vertices.size(); i += static_cast<std::size_t>(stride)) {
            points.push_back(Vec3(toWorld * Vec4(vertices[i], 1.0f)));
        }
        if (stride > 1) {
            Bounds b = part->bounds();
            Vec3 lo = b.min(), hi = b.max();
            for (int c = 0; c < 8; ++c) {
                points.emplace_back(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
            }
        }
    }
    return points;
}

} // namespace ph
