#include "platform/3d/Collider.h"

#include "platform/3d/MeshRenderer.h"
#include "platform/core/SceneObject.h"

#include <cmath>

namespace ph {

// [SECTION] Casts

const Mesh* Collider::testedMesh() const {
    if (mesh) {
        return mesh.get();
    }
    const MeshRenderer* renderer = object().Get<MeshRenderer>();
    return renderer ? renderer->mesh.get() : nullptr;
}

bool Collider::CastRay(const Ray& ray, float maxDistance, RayHit& hit) const {
    Vec3 origin = ray.origin, direction = ray.direction;
    WorldToLocal(object(), origin, direction);
    return CastRayLocal(ray, origin, direction, maxDistance, hit, false);
}

bool Collider::CastRayBruteForce(const Ray& ray, float maxDistance, RayHit& hit) const {
    Vec3 origin = ray.origin, direction = ray.direction;
    WorldToLocal(object(), origin, direction);
    return CastRayLocal(ray, origin, direction, maxDistance, hit, true);
}

// [SECTION] From world space to the collider's

void Collider::ParentToLocal(const Transform& t, Vec3& point, Vec3& direction) {
    const Quat& q = t.localRotation();
    Quat undo = glm::conjugate(q) * (1.0f / glm::dot(q, q));
    Vec3 unscale = 1.0f / t.localScale();
    point = (undo * (point - t.localPosition())) * unscale;
    direction = (undo * direction) * unscale;
}

void Collider::WorldToLocal(const SceneObject& object, Vec3& point, Vec3& direction) {
    if (object.parent()) {
        WorldToLocal(*object.parent(), point, direction);
    }
    ParentToLocal(object.transform, point, direction);
}

// [SECTION] Hits

namespace {

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A local face normal in world space: the inverse transpose of each level's
// rotate · scale is rotate · (1 / scale).
Vec3 NormalToWorld(const SceneObject& object, Vec3 normal) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        normal = o->transform.localRotation() * (normal / o->transform.localScale());
    }
    return normal;
}

} // namespace

bool Collider::CastRayLocal(const Ray& ray, const Vec3& origin, const Vec3& direction,
                            float maxDistance, RayHit& hit, bool bruteForce) const {
    const Mesh* tested = testedMesh();
    if (!tested || tested->vertices.empty()) {
        return false;
    }
    if (!Finite(origin) || !Finite(direction)) {
        return false; // a zero scale somewhere: nothing to hit
    }
    // Only a ray that reaches the mesh's box asks for its hierarchy (a build, if no
    // background build was asked for).
    if (!bruteForce && !Bvh::IntersectBox(origin, direction, tested->bounds().min(),
                                          tested->bounds().max(), maxDistance)) {
        return false;
    }
    Bvh::Hit local;
    bool found = bruteForce ? Bvh::CastRayBruteForce(tested->vertices, tested->submeshes, origin,
                                                     direction, maxDistance, local)
                            : tested->CastRay(origin, direction, maxDistance, local);
    if (!found) {
        return false;
    }
    MakeHit(ray, local, hit);
    return true;
}

void Collider::MakeHit(const Ray& ray, const Bvh::Hit& local, RayHit& hit,
                       const glm::mat3* toLocal) const {
    hit.collider = const_cast<Collider*>(this);
    hit.distance = local.distance;
    hit.point = ray.GetPoint(local.distance);
    hit.triangleIndex = local.triangle;
    hit.submeshIndex = local.submesh;
    // A normal goes by the inverse transpose of the local-to-world map, which
    // is the transpose of the world-to-local one.
    Vec3 world =
        toLocal ? glm::transpose(*toLocal) * local.normal : NormalToWorld(object(), local.normal);
    float length = glm::length(world);
    hit.normal = length > 0.0f ? world / length : Vec3(0);
}

} // namespace ph
