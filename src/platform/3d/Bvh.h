#pragma once
// Bounding volume hierarchy over the triangles of a mesh, for nearest-hit ray
// casts. Built once (binned surface-area heuristic over a binary tree, whose
// levels are then folded into nodes of four children), then read-only: any
// number of threads may cast against a built hierarchy at once.
//
// Rays are origin + t × direction; the direction need not have unit length and
// distances are reported in multiples of it, so a ray carried into a mesh's
// local space keeps its world distances. Triangles are two-sided. A triangle
// with an out-of-range index or a non-finite corner is left out; a degenerate
// (zero-area) triangle and a ray in the plane of a triangle never hit; a ray
// with a non-finite origin or direction hits nothing.

#include "platform/base/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ph {

class Bvh {
public:
    struct Hit {
        float distance = 0;
        int triangle = -1; // over the submeshes' triangles, submesh after submesh
        int submesh = -1;
        // The triangle's face normal: cross(b - a, c - a) of its corners a, b,
        // c in index order (not of unit length).
        Vec3 normal{0.0f};
    };

    void Build(const std::vector<Vec3>& vertices,
               const std::vector<std::vector<std::uint32_t>>& submeshes);

    // Nearest hit with 0 <= distance <= maxDistance.
    bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, Hit& hit) const;
    // Whether CastRay would find a hit: true at the first triangle met within
    // maxDistance, without looking for the nearest.
    bool Meets(const Vec3& origin, const Vec3& direction, float maxDistance) const;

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
    // 1 / direction per axis, with a large finite stand-in for 1 / 0 (so that
    // 0 × it makes no NaN), as the box tests use it.
    static Vec3 InverseDirection(const Vec3& direction);

    // The built hierarchy as bytes (for a file of converted models), and
    // back: Read takes bytes that Write made for a mesh of these vertices
    // and submeshes, checking that every node, leaf and triangle number lies
    // within the hierarchy and that it is no deeper than a cast can walk;
    // false (and the hierarchy left empty) otherwise.
    void Write(std::string& out) const;
    bool Read(std::string_view bytes, const std::vector<std::vector<std::uint32_t>>& submeshes);

    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t triangleCount() const { return triangleCount_; }
    int depth() const { return depth_; } // levels of nodes, leaves counted
    // Bytes held by the hierarchy: its nodes and triangle copies (with their numbers).
    std::size_t memoryBytes() const;

private:
    // Four children's boxes side by side, so that one ray meets all four at
    // once: planes[2k] are the children's low bounds on axis k, planes[2k + 1]
    // their high ones. An unused slot has an inside-out box, which no ray meets.
    struct alignas(16) Node {
        float planes[6][4];
        std::uint32_t child[4]; // inner child: node index; leaf: first triangle
        std::uint32_t count[4]; // leaf: number of triangles; inner child or unused: 0
    };
    // Four triangles side by side (corner v0 and edges e1, e2, each [axis][lane]),
    // met by one ray at once; triangle i (in leaf order) is lane i % 4 of packet
    // i / 4. A leaf meets the packets that hold its triangles, with whatever
    // neighbours share them: any hit is a hit on the mesh, so the nearest stays
    // the nearest. The last packet is filled up with triangles of no area.
    struct alignas(16) Packet {
        float v0[3][4], e1[3][4], e2[3][4];
        std::uint32_t source[4]; // index over all submeshes
    };

    std::vector<Node> nodes_; // nodes_[0] is the root
    std::vector<Packet> packets_;
    std::vector<std::uint32_t> firstOfSubmesh_; // the index of each submesh's first triangle
    std::size_t triangleCount_ = 0;
    int depth_ = 0;
};

} // namespace ph
