#pragma once
// Bounding volume hierarchy over the triangles of a mesh, for nearest-hit ray
// casts. Built once (binned surface-area heuristic), then read-only.
//
// Rays are origin + t × direction; the direction need not have unit length and
// distances are reported in multiples of it, so a ray carried into a mesh's
// local space keeps its world distances. Triangles are two-sided. A triangle
// with an out-of-range index or a non-finite corner is left out; a degenerate
// (zero-area) triangle and a ray in the plane of a triangle never hit.

#include "platform/base/Math.h"

#include <cstdint>
#include <vector>

namespace ph {

class Bvh {
public:
    struct Hit {
        float distance = 0;
        int triangle = -1; // over the submeshes' triangles, submesh after submesh
        int submesh = -1;
    };

    void Build(const std::vector<Vec3>& vertices,
               const std::vector<std::vector<std::uint32_t>>& submeshes);

    // Nearest hit with 0 <= distance <= maxDistance.
    bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, Hit& hit) const;

    // The same query testing every triangle in turn, without the hierarchy.
    static bool CastRayBruteForce(const std::vector<Vec3>& vertices,
                                  const std::vector<std::vector<std::uint32_t>>& submeshes,
                                  const Vec3& origin, const Vec3& direction, float maxDistance,
                                  Hit& hit);

    // Möller–Trumbore: distance t of the ray's hit with the triangle (v0, v0 + e1, v0 + e2).
    static bool IntersectTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0,
                                  const Vec3& e1, const Vec3& e2, float maxDistance, float& t);

    // Whether the ray meets the box [lo, hi] within [0, maxDistance].
    static bool IntersectBox(const Vec3& origin, const Vec3& direction, const Vec3& lo,
                             const Vec3& hi, float maxDistance);

    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t triangleCount() const { return triangles_.size(); }
    int depth() const { return depth_; }

private:
    struct Node {
        Vec3 lo;
        std::uint32_t first; // leaf: first triangle; inner: index of the left child
        Vec3 hi;
        std::uint32_t count; // leaf: number of triangles; inner: 0
    };
    struct Triangle {
        Vec3 v0, e1, e2;
    };
    struct Source {
        std::int32_t triangle;
        std::int32_t submesh;
    };

    std::vector<Node> nodes_;
    std::vector<Triangle> triangles_; // in leaf order
    std::vector<Source> sources_;     // parallel to triangles_
    int depth_ = 0;
};

} // namespace ph
