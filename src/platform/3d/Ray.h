#pragma once
// A half-line for ray casts, and what a ray cast reports about its hit.

#include "platform/base/Math.h"

namespace ph {

class Collider;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1}; // unit length

    Ray() = default;
    // The direction is normalised; a zero direction stays zero and hits nothing.
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(Normalised(d)) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }

private:
    static Vec3 Normalised(const Vec3& d) {
        float length = glm::length(d);
        return length > 0.0f ? d / length : Vec3(0, 0, 0);
    }
};

struct RayHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};    // world space
    Vec3 normal{0, 0, 0};   // world space, out of the front face of the triangle hit
    float distance = 0;     // world units from the ray's origin
    int triangleIndex = -1; // over the mesh's triangles, submesh after submesh
    int submeshIndex = -1;  // the material slot of the triangle
};

} // namespace ph
