#pragma once
// Axis-aligned box given by its centre and full size, in local or world space.

#include "platform/base/Math.h"

#include <algorithm>

namespace ph {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& s) : center(c), size(s) {}
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) {
        return Bounds((lo + hi) * 0.5f, hi - lo);
    }

    Vec3 extents() const { return size * 0.5f; }
    Vec3 min() const { return center - extents(); }
    Vec3 max() const { return center + extents(); }
    void SetMinMax(const Vec3& lo, const Vec3& hi) { *this = FromMinMax(lo, hi); }

    // Grows the box to hold the point (or the other box).
    void Encapsulate(const Vec3& point) {
        SetMinMax(glm::min(min(), point), glm::max(max(), point));
    }
    void Encapsulate(const Bounds& other) {
        SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
    }
    bool Contains(const Vec3& point) const {
        Vec3 lo = min(), hi = max();
        return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x &&
               point.y <= hi.y && point.z <= hi.z;
    }
};

} // namespace ph
