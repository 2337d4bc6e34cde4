#pragma once
// Placement of a scene object relative to its parent. Left-handed, y up.

#include "platform/base/Math.h"

#include <atomic>
#include <cstdint>

namespace ph {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    // Placement in the parent's space. Every change goes through a setter (or
    // the world setters, the moves below, SceneObject::SetParent), which
    // counts it in version() and in changes().
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& local) {
        localPosition_ = local;
        Changed();
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& local) {
        localRotation_ = local;
        Changed();
    }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& local) {
        localScale_ = local;
        Changed();
    }
    // Counts the changes of this transform's placement and parent: equal
    // versions of one transform mean an unchanged local placement. (A change
    // to an ancestor counts in the ancestor's version only.)
    std::uint64_t version() const { return version_; }
    // Counts the changes of every transform of the process: an unchanged
    // count means that no transform anywhere has changed, without a look at
    // any of them.
    static std::uint64_t changes() { return changes_.load(std::memory_order_relaxed); }

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 worldScale() const;

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    Vec3 forward() const; // +z of the object in world space
    Vec3 up() const;
    Vec3 right() const;

    // Rotates position and orientation about `axis` (world) through `point` (world).
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Space::Self turns about the object's own axis; Space::World about a world axis.
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    // Space::Self moves along the object's own axes; Space::World along the world's.
    void Translate(const Vec3& delta, Space space = Space::Self);
    // Turns +z towards `target`, keeping `worldUp` as up as far as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = kUp);

private:
    friend class SceneObject;
    const Transform* parentTransform() const;
    void Changed() {
        ++version_;
        changes_.fetch_add(1, std::memory_order_relaxed);
    }
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t version_ = 0;
    SceneObject* owner_ = nullptr;
    inline static std::atomic<std::uint64_t> changes_{0};
};

} // namespace ph
