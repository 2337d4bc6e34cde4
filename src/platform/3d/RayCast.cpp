/*
 * Answers ray queries against the scene's colliders by two routes. CastRay and RayMeetsObject hand
 * the query to a ColliderSet kept per thread, while CastRayBruteForce walks the engine's colliders
 * one by one, carrying the ray into each one's local space and shortening its reach to the nearest
 * hit so far. All three report no hit for a negative or NaN maxDistance.
 */
#include "platform/3d/RayCast.h"

#include "platform/3d/Collider.h"
#include "platform/3d/ColliderSet.h"
#include "platform/core/Engine.h"

namespace ph {

namespace {

bool InMask(int layer, int layerMask) {
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined. A mask of 5 (binary 101) lets layers 0 and 2 through.
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

// Every collider in turn, each testing every triangle.
bool CastBruteForce(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance, int layerMask) {
    // Negated rather than written as `< 0` so that NaN, which fails every comparison, is turned
    // away too; zero and infinity pass.
    if (!(maxDistance >= 0.0f)) {
        return false;
    }
    bool found = false;
    float best = maxDistance;
    // Siblings share their parent's space: carry the ray into it once for all of them.
    const SceneObject* parent = nullptr;
    Vec3 parentOrigin, parentDirection;
    for (Collider* collider : engine.FindComponents<Collider>()) {
        const SceneObject& object = collider->object();
        if (!collider->enabled || !InMask(object.layer, layerMask)) {
            continue;
        }
        Vec3 origin = ray.origin, direction = ray.direction;
        if (object.parent()) {
            // Only the last parent's ray is kept, so siblings apart in the list cost a repeated
            // conversion but give the same result.
            if (object.parent() != parent) {
                parent = object.parent();
                parentOrigin = ray.origin;
                parentDirection = ray.direction;
                Collider::WorldToLocal(*parent, parentOrigin, parentDirection);
            }
            origin = parentOrigin;
            direction = parentDirection;
        }
        Collider::ParentToLocal(object.transform, origin, direction);
        RayHit candidate;
        bool hitThis = collider->CastRayLocal(ray, origin, direction, best, candidate, true);
        // `!found` admits a first hit at exactly maxDistance; after that the strict `<` keeps the
        // earlier collider on a tie. `hit` stays untouched when nothing is met.
        if (hitThis && (!found || candidate.distance < best)) {
            found = true;
            best = candidate.distance;
            hit = candidate;
        }
    }
    return found;
}

// One a thread: what it keeps is only reused for the engine it came from.
ColliderSet& Colliders() {
    thread_local ColliderSet colliders;
    return colliders;
}

} // namespace

bool CastRay(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance, int layerMask) {
    if (!(maxDistance >= 0.0f)) {
        return false;
    }
    return Colliders().CastRay(engine, ray, hit, maxDistance, layerMask);
}

bool RayMeetsObject(Engine& engine, const Ray& ray, const SceneObject& object, float maxDistance,
                    int layerMask) {
    if (!(maxDistance >= 0.0f)) {
        return false;
    }
    return Colliders().Meets(engine, ray, object, maxDistance, layerMask);
}

bool CastRayBruteForce(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance,
                       int layerMask) {
    return CastBruteForce(engine, ray, hit, maxDistance, layerMask);
}

} // namespace ph
