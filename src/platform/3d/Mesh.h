#pragma once
// Triangle mesh shared by the parts that show it (std::shared_ptr<Mesh>): one
// vertex list and one triangle index list per material slot (submesh).
//
// Winding: cross(v1 - v0, v2 - v0) points out of a triangle's front face. In
// the engine's left-handed frame that makes front faces clockwise as seen by
// the camera. Imported models are converted to this (see GltfImporter).

#include "platform/3d/Bounds.h"
#include "platform/3d/Bvh.h"
#include "platform/base/Math.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals; // one per vertex, unit length (may be empty)
    // One triangle list (three vertex indices each) per material slot.
    std::vector<std::vector<std::uint32_t>> submeshes;
    // Local space; RecalculateBounds (or MarkChanged) after changing the vertices.
    const Bounds& bounds() const { return bounds_; }
    // Counts the changes of every mesh's bounds in the process: an unchanged
    // count means that no mesh's bounds have changed, without a look at any.
    static std::uint64_t boundsChanges() { return boundsChanges_.load(std::memory_order_relaxed); }

    Mesh();
    ~Mesh();
    // A move waits for a background build of the moved mesh's hierarchy.
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // After editing vertices or submeshes: refreshes the bounds and drops the BVH.
    // A mesh handed to BuildBvhsInBackground is not edited before its bvh() returns.
    void MarkChanged();
    void RecalculateBounds();
    // Area-weighted vertex normals from the triangles.
    void RecalculateNormals();

    std::size_t triangleCount() const;
    // The hierarchy over all triangles: built on first use, unless a background
    // build has it (or is under way: then this waits for it). Thread-safe.
    const Bvh& bvh() const;
    bool hasBvh() const; // built (bvh() returns at once)
    // Takes a hierarchy built for exactly these vertices and submeshes (one
    // read back from a file) in place of building it; only before the mesh
    // is shared or queued for a build.
    void UseBuiltBvh(Bvh built);
    // The nearest triangle the ray (local space) meets within maxDistance, by
    // the hierarchy; while the background builder has it, by testing the
    // triangles one by one, so that no cast waits for a build.
    bool CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, Bvh::Hit& hit) const;
    // Whether CastRay would find a hit (Bvh::Meets; the same fallback while a build runs).
    bool Meets(const Vec3& origin, const Vec3& direction, float maxDistance) const;
    // Queues the meshes' hierarchies for the background builder, a thread that
    // builds them one after another, so that the first ray cast at each need
    // not; a mesh whose hierarchy is built or queued already is skipped, and
    // so is one that nobody holds any more when its turn comes. Returns at once.
    static void BuildBvhsInBackground(std::vector<std::shared_ptr<const Mesh>> meshes);
    // Drops the queued builds not started (those meshes build their
    // hierarchies at first use, as if never queued), waits for the build under
    // way and stops the builder's thread; the next queueing starts another.
    // ResetServices calls it.
    static void CancelBackgroundBuilds();

    // [SECTION] Built-in shapes (one submesh each)
    // A flat square of `size` in x and z facing +y, centred on the origin.
    static std::shared_ptr<Mesh> CreatePlane(float size = 10.0f);
    // A cube of `size` centred on the origin.
    static std::shared_ptr<Mesh> CreateCube(float size = 1.0f);
    // "Plane" or "Cube" (the shapes above with their default sizes); null otherwise.
    static std::shared_ptr<Mesh> CreateBuiltin(const std::string& shapeName);

private:
    // The hierarchy and its build, which happens once, on whichever thread
    // comes first (a cast or the background builder); others wait for it.
    struct BvhSlot;
    void WaitForBackgroundBuild() const;
    void SetBounds(const Bounds& bounds) {
        bounds_ = bounds;
        boundsChanges_.fetch_add(1, std::memory_order_relaxed);
    }
    Bounds bounds_;
    std::shared_ptr<BvhSlot> bvh_;
    inline static std::atomic<std::uint64_t> boundsChanges_{0};
};

} // namespace ph
