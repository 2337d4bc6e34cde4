#pragma once
// Vector, rotation and colour types of the engine. Coordinates are left-handed:
// x to the right, y up, z forward; a positive angle about +y turns +z towards +x.
// Angles given to the engine are in degrees.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>

namespace ph {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Squared-distance threshold under which two vectors or colours are the same
// (the 32-bit float with bits 0x2EDBE6FE).
inline constexpr float kMatchEpsilon = 9.99999944e-11f;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Colour match: the sum of squared component differences is below kMatchEpsilon.
bool ColorMatch(const Color& x, const Color& y);
// All four components equal as 32-bit floats; a NaN equals a NaN.
bool ColorExactlyEqual(const Color& x, const Color& y);
// Two positions match when their squared distance is below kMatchEpsilon.
bool PositionMatch(const Vec3& x, const Vec3& y);

// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, const Vec3& axis);
// Euler angles in degrees, applied z, then x, then y (the authoring tools' order).
Quat Euler(const Vec3& degrees);

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

std::string ToString(const Vec3& v);
std::string ToString(const Color& c);

} // namespace ph
