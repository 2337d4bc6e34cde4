/*
 * Compares, builds and prints vectors, colours and rotations; Euler is three AngleAxis turns
 * multiplied together.
 */
#include "platform/base/Math.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace ph {

bool ColorMatch(const Color& x, const Color& y) {
    float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < kMatchEpsilon;
}

namespace {
bool SameFloat(float x, float y) {
    // NaN == NaN is false, so without the second test a colour holding a NaN would differ from its
    // own copy.
    return x == y || (std::isnan(x) && std::isnan(y));
}
} // namespace

bool ColorExactlyEqual(const Color& x, const Color& y) {
    return SameFloat(x.r, y.r) && SameFloat(x.g, y.g) && SameFloat(x.b, y.b) && SameFloat(x.a, y.a);
}

bool PositionMatch(const Vec3& x, const Vec3& y) {
    Vec3 d = x - y;
    return glm::dot(d, d) < kMatchEpsilon;
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    float length = glm::length(axis);
    // Dividing by a zero, infinite or NaN length would put NaN into the quaternion.
    if (length <= 0.0f || !std::isfinite(length)) {
        return Quat(1, 0, 0, 0);
    }
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

Quat Euler(const Vec3& degrees) {
    // A quaternion product applies its rightmost factor first, so swapping these factors gives a
    // different rotation.
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

std::string ToString(const Vec3& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

std::string ToString(const Color& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

} // namespace ph
