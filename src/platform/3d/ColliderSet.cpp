#include "platform/3d/ColliderSet.h"

#include "platform/3d/BoxRay.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ph {

namespace {

bool LayerInMask(int layer, int layerMask) {
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

bool AllFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// [SECTION] The colliders, and the objects from each to the top

void ColliderSet::Collect(const Engine& engine) {
    parts_.clear();
    placements_.clear();
    std::unordered_set<const SceneObject*> seen;
    for (Collider* collider : engine.ComponentsOfType<Collider>()) {
        Part part{};
        part.collider = collider;
        part.own = &collider->mesh;
        if (const MeshRenderer* renderer = collider->object().Get<MeshRenderer>()) {
            part.shown = &renderer->mesh;
        }
        parts_.push_back(part);
        for (const SceneObject* o = &collider->object(); o; o = o->parent()) {
            if (seen.insert(o).second) {
                placements_.push_back({&o->transform, 0});
            }
        }
    }
    generation_ = engine.generation();
    objectOf_ = nullptr;
    objectParts_.clear();
}

void ColliderSet::Refresh(const Engine& engine) {
    if (generation_ != engine.generation()) {
        Collect(engine);
        MakeBoxes();
    } else if (!BoxesCurrent()) {
        MakeBoxes();
    }
}

// [SECTION] Whether the boxes are current

bool ColliderSet::BoxesCurrent() {
    // The placements are looked at only when some transform has changed (the
    // camera's, say); seen unchanged, they are not looked at again until the
    // next change.
    const std::uint64_t changes = Transform::changes();
    if (changes != changes_) {
        std::uint64_t changed = 0;
        for (const Placement& p : placements_) {
            changed |= p.transform->version() ^ p.version;
        }
        if (changed != 0) {
            return false;
        }
        changes_ = changes;
    }
    if (Mesh::boundsChanges() != boundsChanges_) {
        return false;
    }
    // The meshes likewise, only after some component was given a mesh.
    const std::uint64_t assignments = MeshRef::assignments();
    if (assignments != assignments_) {
        for (const Part& part : parts_) {
            const Mesh* own = part.own->get();
            if (own != part.ownMesh ||
                (!own && (part.shown ? part.shown->get() : nullptr) != part.shownMesh)) {
                return false;
            }
        }
        assignments_ = assignments;
    }
    return true;
}

// [SECTION] The world boxes, four to a row, and the box round each four

void ColliderSet::MakeBoxes() {
    changes_ = Transform::changes();
    boundsChanges_ = Mesh::boundsChanges();
    assignments_ = MeshRef::assignments();
    for (Placement& p : placements_) {
        p.version = p.transform->version();
    }
    boxes_.assign((parts_.size() + 3) / 4, Boxes{});
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        Part& part = parts_[i];
        part.ownMesh = part.own->get();
        part.shownMesh = part.shown ? part.shown->get() : nullptr;
        part.mesh = part.ownMesh ? part.ownMesh : part.shownMesh;
        Vec3 lo(INFINITY), hi(-INFINITY); // inside out: never met
        if (part.mesh && !part.mesh->vertices.empty()) {
            // The cast carries the ray into the collider's space by the affine
            // map local = A world + b (Collider::WorldToLocal); the world box
            // holds the image of the mesh's box under its inverse.
            const SceneObject& object = part.collider->object();
            Vec3 b(0);
            glm::mat3 a;
            for (int k = 0; k < 3; ++k) {
                Vec3 point(0), axis(0);
                axis[k] = 1.0f;
                Collider::WorldToLocal(object, point, axis);
                a[k] = axis;
                b = point;
            }
            part.toLocal = a;
            part.offset = b;
            glm::mat3 toWorld = glm::inverse(a);
            Vec3 mlo = part.mesh->bounds().min(), mhi = part.mesh->bounds().max();
            for (int corner = 0; corner < 8; ++corner) {
                Vec3 local(corner & 1 ? mhi.x : mlo.x, corner & 2 ? mhi.y : mlo.y,
                           corner & 4 ? mhi.z : mlo.z);
                Vec3 world = toWorld * (local - b);
                lo = glm::min(lo, world);
                hi = glm::max(hi, world);
            }
            // Widened for the rounding of the two maps; where they fail (a zero
            // scale, say) the box is everywhere and the collider's own test decides.
            Vec3 pad = (glm::abs(lo) + glm::abs(hi)) * 1e-4f + Vec3(1e-30f);
            lo -= pad;
            hi += pad;
            if (!AllFinite(lo) || !AllFinite(hi)) {
                lo = Vec3(-INFINITY);
                hi = Vec3(INFINITY);
            }
        }
        Boxes& group = boxes_[i / 4];
        for (int k = 0; k < 3; ++k) {
            group.planes[2 * k][i % 4] = lo[k];
            group.planes[2 * k + 1][i % 4] = hi[k];
        }
    }
    for (std::size_t i = parts_.size(); i < boxes_.size() * 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            boxes_[i / 4].planes[2 * k][i % 4] = INFINITY;
            boxes_[i / 4].planes[2 * k + 1][i % 4] = -INFINITY;
        }
    }
    // A level above: the box round each four, so that a ray passes over four
    // fours at a time (a leftover column is inside out, as an unused box).
    groups_.assign((boxes_.size() + 3) / 4, Boxes{});
    for (std::size_t g = 0; g < groups_.size() * 4; ++g) {
        for (int k = 0; k < 3; ++k) {
            float lo = INFINITY, hi = -INFINITY;
            if (g < boxes_.size()) {
                for (int lane = 0; lane < 4; ++lane) {
                    lo = std::min(lo, boxes_[g].planes[2 * k][lane]);
                    hi = std::max(hi, boxes_[g].planes[2 * k + 1][lane]);
                }
            }
            groups_[g / 4].planes[2 * k][g % 4] = lo;
            groups_[g / 4].planes[2 * k + 1][g % 4] = hi;
        }
    }
}

// [SECTION] The cast: boxes first, then the colliders met, nearest first

bool ColliderSet::MeetsPart(const Part& part, const Ray& ray, float maxDistance, int layerMask,
                            Bvh::Hit* local) const {
    const Collider& collider = *part.collider;
    const SceneObject& object = collider.object();
    if (!collider.enabled || !LayerInMask(object.layer, layerMask) || !object.activeWithParents()) {
        return false;
    }
    if (!part.mesh || part.mesh->vertices.empty()) {
        return false;
    }
    const Vec3 origin = part.toLocal * ray.origin + part.offset;
    const Vec3 direction = part.toLocal * ray.direction;
    return local ? part.mesh->CastRay(origin, direction, maxDistance, *local)
                 : part.mesh->Meets(origin, direction, maxDistance);
}

bool ColliderSet::CastRay(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance,
                          int layerMask) {
    Refresh(engine);

    const BoxRay boxRay(ray.origin, ray.direction);
    candidates_.clear();
    for (std::size_t j = 0; j < groups_.size(); ++j) {
        float groupEntry[4];
        float entry[4];
        for (int groupsMet = boxRay.Meet(groups_[j].planes, maxDistance, groupEntry), m = 0;
             groupsMet != 0; ++m, groupsMet >>= 1) {
            if ((groupsMet & 1) == 0) {
                continue;
            }
            const std::size_t g = 4 * j + m;
            int met = boxRay.Meet(boxes_[g].planes, maxDistance, entry);
            for (int k = 0; met != 0; ++k, met >>= 1) {
                if (met & 1) {
                    candidates_.push_back({entry[k], static_cast<std::uint32_t>(4 * g + k)});
                }
            }
        }
    }
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
        return x.entry < y.entry || (x.entry == y.entry && x.part < y.part);
    });

    bool found = false;
    float best = maxDistance;
    std::uint32_t bestPart = 0;
    Bvh::Hit bestHit;
    for (const Candidate& c : candidates_) {
        if (c.entry > best) {
            break; // this box and all after it start beyond the nearest hit
        }
        Bvh::Hit local;
        if (MeetsPart(parts_[c.part], ray, best, layerMask, &local) &&
            (!found || local.distance < best || (local.distance == best && c.part < bestPart))) {
            // On equal distances the collider created first wins.
            found = true;
            best = local.distance;
            bestPart = c.part;
            bestHit = local;
        }
    }
    if (found) {
        const Part& part = parts_[bestPart];
        part.collider->MakeHit(ray, bestHit, hit, &part.toLocal);
    }
    return found;
}

// [SECTION] Whether the ray meets one object's colliders

bool ColliderSet::Meets(Engine& engine, const Ray& ray, const SceneObject& object,
                        float maxDistance, int layerMask) {
    Refresh(engine);
    if (objectOf_ != &object) {
        objectOf_ = &object;
        objectParts_.clear();
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (&parts_[i].collider->object() == &object) {
                objectParts_.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    for (std::uint32_t i : objectParts_) {
        if (MeetsPart(parts_[i], ray, maxDistance, layerMask, nullptr)) {
            return true;
        }
    }
    return false;
}

} // namespace ph
