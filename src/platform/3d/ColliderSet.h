#pragma once
// The colliders of an engine with their world-space boxes side by side, so
// that a ray cast meets all the boxes four at a time and runs the hierarchies
// of only the colliders whose box the ray meets, nearest box first, until the
// next box lies beyond the nearest hit so far.
//
// Kept from cast to cast: the collider list is taken again when the engine's
// objects or components change (Engine::generation), and the boxes are made
// again when a transform on the way from a collider to the top has changed
// (Transform::version), when a collider's mesh differs from what they were
// made from (looked at only after some component was given a mesh:
// MeshRef::assignments), or when any mesh's bounds have changed
// (Mesh::boundsChanges).
// Whether a collider is enabled, active and on a layer of the mask is asked at
// each cast.

#include "platform/3d/Bounds.h"
#include "platform/3d/Bvh.h"
#include "platform/3d/MeshRef.h"
#include "platform/3d/Ray.h"
#include "platform/base/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ph {

class Collider;
class Engine;
class Mesh;
class MeshRenderer;
class SceneObject;
class Transform;

class ColliderSet {
public:
    // As ph::CastRay (RayCast.h), with maxDistance >= 0.
    bool CastRay(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance, int layerMask);
    // As ph::RayMeetsObject (RayCast.h), with maxDistance >= 0: the object's
    // colliders tested as CastRay tests them, so that a ray this finds
    // meeting none of them is one whose CastRay hit is never on the object.
    bool Meets(Engine& engine, const Ray& ray, const SceneObject& object, float maxDistance,
               int layerMask);

private:
    // What a collider's box was made from, held where the checks before each
    // cast read it with one load (no chains of pointers to follow).
    struct Part {
        Collider* collider;
        const MeshRef* own;   // the collider's mesh
        const MeshRef* shown; // the renderer's, tested when it has none; or null
        const Mesh* ownMesh;
        const Mesh* shownMesh;
        const Mesh* mesh; // the one tested
        // World to the collider's space: local = toLocal × world + offset.
        glm::mat3 toLocal;
        Vec3 offset;
    };
    struct Placement {
        const Transform* transform;
        std::uint64_t version; // its Transform::version() when the boxes were made
    };
    struct alignas(16) Boxes {
        float planes[6][4];
    };
    struct Candidate {
        float entry;
        std::uint32_t part;
    };

    void Collect(const Engine& engine);
    bool BoxesCurrent();
    void MakeBoxes();
    // Collect and MakeBoxes as far as the engine's changes since the last
    // cast call for.
    void Refresh(const Engine& engine);
    // A collider's test of the ray in its own space within maxDistance: its
    // nearest hit into `local`, or (no `local`) whether there is one.
    bool MeetsPart(const Part& part, const Ray& ray, float maxDistance, int layerMask,
                   Bvh::Hit* local) const;

    std::uint64_t generation_ = 0;      // of the engine the parts came from; 0: none
    std::vector<Part> parts_;           // in the order of the colliders' creation
    std::vector<Placement> placements_; // each object from a collider to the top, once
    std::uint64_t changes_ = 0;         // Transform::changes() when they were last seen unchanged
    std::uint64_t boundsChanges_ = 0;   // Mesh::boundsChanges() when the boxes were made
    std::uint64_t assignments_ = 0;     // MeshRef::assignments() when the meshes were last seen
    std::vector<Boxes> boxes_;          // parts_[4i + k] in boxes_[i], column k
    std::vector<Boxes> groups_;         // boxes_[4j + k]'s four boxes in one: groups_[j], column k
    std::vector<Candidate> candidates_; // of the cast under way
    // Meets' parts of the object it was last asked about (reset by Collect).
    const SceneObject* objectOf_ = nullptr;
    std::vector<std::uint32_t> objectParts_;
};

} // namespace ph
