#pragma once
// Makes a mesh hittable by ray casts (CastRay). The test runs against the mesh's
// BVH in the object's local space. A disabled collider (Component::enabled) is
// never hit.

#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRef.h"
#include "platform/3d/Ray.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <memory>

namespace ph {

class Collider : public Component {
    PH_COMPONENT(Collider)

public:
    // = none: the mesh of the MeshRenderer on the same object.
    MeshRef mesh;

    // The mesh tested: `mesh`, else the renderer's.
    const Mesh* testedMesh() const;

    // Nearest hit of the world-space ray within maxDistance (world units),
    // ignoring `enabled`. Fills every field of `hit`, with `collider` = this.
    bool CastRay(const Ray& ray, float maxDistance, RayHit& hit) const;
    // The same, testing every triangle without the hierarchy (a reference for
    // checks and benchmarks).
    bool CastRayBruteForce(const Ray& ray, float maxDistance, RayHit& hit) const;

    // The same for a ray already carried into this object's local space
    // (localOrigin + t × localDirection is worldRay's point at distance t).
    bool CastRayLocal(const Ray& worldRay, const Vec3& localOrigin, const Vec3& localDirection,
                      float maxDistance, RayHit& hit, bool bruteForce = false) const;

    // Fills every field of `hit` for the hierarchy's hit `local` of this
    // collider's mesh by the world-space ray. `toLocal`, when given, is
    // the linear part of the map from world space into the object's (as
    // WorldToLocal carries a direction): the normal is carried back by its
    // transpose instead of a walk up the parents.
    void MakeHit(const Ray& worldRay, const Bvh::Hit& local, RayHit& hit,
                 const glm::mat3* toLocal = nullptr) const;

    // Carries a world-space point and direction into the object's local space,
    // one level at a time from the top; the direction keeps its length scale so
    // that distances stay world distances.
    static void WorldToLocal(const SceneObject& object, Vec3& point, Vec3& direction);
    // One level: from the parent's space into the object's (undoes translate · rotate · scale).
    static void ParentToLocal(const Transform& transform, Vec3& point, Vec3& direction);
};

} // namespace ph
