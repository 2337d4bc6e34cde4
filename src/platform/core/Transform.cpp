/*
 * Computes world placement from local position, rotation and scale by climbing the parents on each
 * call. World setters do the reverse: they convert the value into the parent's frame and store it
 * as local. An object without a parent uses its local values as world values.
 */
#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ph {

// [SECTION] Matrices and world placement

const Transform* Transform::parentTransform() const {
    if (owner_ && owner_->parent()) {
        return &owner_->parent()->transform;
    }
    return nullptr;
}

// Scale applies first, then rotation, then translation. Unrotated, with scale 2 and position
// (5,0,0), the point (1,0,0) lands at (7,0,0).
Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::LocalToWorld() const {
    const Transform* parent = parentTransform();
    return parent ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Mat4 Transform::WorldToLocal() const {
    // Needs a non-zero scale on each axis all the way up, as a flattened matrix has no inverse.
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::position() const {
    const Transform* parent = parentTransform();
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
    const Transform* parent = parentTransform();
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    const Transform* parent = parentTransform();
    return parent ? parent->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
    const Transform* parent = parentTransform();
    // World is parent times local, so with a parent at 30 degrees and a target of 90 about the
    // same axis, local becomes 60.
    SetLocalRotation(parent ? glm::normalize(glm::inverse(parent->rotation()) * world) : world);
}

Vec3 Transform::worldScale() const {
    // Multiplies axis by axis and leaves rotations between the levels out.
    const Transform* parent = parentTransform();
    return parent ? parent->worldScale() * localScale_ : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

// [SECTION] Directions

Vec3 Transform::forward() const {
    return rotation() * kForward;
}
Vec3 Transform::up() const {
    return rotation() * kUp;
}
Vec3 Transform::right() const {
    return rotation() * kRight;
}

// [SECTION] Moving and turning

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = AngleAxis(degrees, axis);
    Vec3 world = position();
    SetPosition(point + q * (world - point));
    SetRotation(glm::normalize(q * rotation()));
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    Quat q = AngleAxis(degrees, axis);
    // Multiplying on the right turns about the object's own axis, on the left about the world
    // axis.
    if (space == Space::Self) {
        SetLocalRotation(glm::normalize(localRotation_ * q));
    } else {
        SetRotation(glm::normalize(q * rotation()));
    }
}

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::Self) {
        // Delta is rotated but not scaled, so its length holds in world units.
        SetPosition(position() + rotation() * delta);
    } else {
        SetPosition(position() + delta);
    }
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 f = target - position();
    if (glm::dot(f, f) < kMatchEpsilon) {
        return;
    }
    f = glm::normalize(f);
    Vec3 r = glm::cross(worldUp, f); // left-handed: right = up x forward
    // Looking along worldUp makes the cross product vanish, so the z axis replaces it as
    // reference.
    if (glm::dot(r, r) < 1e-12f) {
        r = glm::cross(Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f); // columns: x, y, z axes
    SetRotation(glm::normalize(glm::quat_cast(basis)));
}

} // namespace ph
