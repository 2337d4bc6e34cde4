/*
 * Finds out by ray casts which parts can be tapped. ScreenPointOnPart tries sample points of one
 * part from the camera's present pose, using IsFreeForPainting to drop those off the screen or
 * under the interface. Unreachable moves the main camera through a set of poses, repeats that test
 * at each, and returns the parts that were never hit. It changes the camera and, when painting,
 * the colliders while it works, and puts both back before it returns.
 */
#include "colouring/PartReach.h"

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiPointerEvents.h"

#include <algorithm>
#include <cmath>

namespace ph {

bool PartReach::IsFreeForPainting(Engine& engine, const Vec2& p) {
    return p.x >= 1 && p.y >= 1 && p.x <= engine.screenSize.x - 1 &&
           p.y <= engine.screenSize.y - 1 && UiPointerEvents::Of(engine).HitAll(engine, p).empty();
}

// Writes screenPoint only on success. A part without a mesh or an enabled collider fails at once,
// so Unreachable always reports it.
bool PartReach::ScreenPointOnPart(Engine& engine, MeshRenderer& part, Vec2& screenPoint,
                                  bool greyOnly) {
    Camera* camera = Camera::Main(engine);
    auto* collider = part.object().Get<Collider>();
    if (!camera || !collider || !collider->enabled || !part.mesh) {
        return false;
    }
    const Mesh& mesh = *part.mesh;
    const Transform& transform = part.object().transform;
    for (std::size_t s = 0; s < mesh.submeshes.size() && s < part.materials.size(); ++s) {
        if (greyOnly && !ColorMatch(part.materials[s].color, Color::Grey())) {
            continue;
        }
        const auto& indices = mesh.submeshes[s];
        std::size_t triangles = indices.size() / 3;
        // Spreads the tries over the slot: 480 triangles give a stride of 10 and 48 tries. For 10
        // triangles the division gives 0, and without the minimum of 1 the loop would never
        // advance.
        std::size_t stride = std::max<std::size_t>(1, triangles / kSamplesPerSlot);
        for (std::size_t t = 0; t < triangles; t += stride) {
            Vec3 centroid = (mesh.vertices[indices[3 * t]] + mesh.vertices[indices[3 * t + 1]] +
                             mesh.vertices[indices[3 * t + 2]]) /
                            3.0f;
            Vec3 screen = camera->WorldToScreenPoint(transform.TransformPoint(centroid));
            // A point at or behind the near plane cannot be seen, though its x and y might still
            // fall within the screen.
            if (screen.z <= camera->nearClipPlane) {
                continue;
            }
            Vec2 p(screen.x, screen.y);
            if (!IsFreeForPainting(engine, p)) {
                continue;
            }
            RayHit hit;
            if (CastRay(engine, camera->ScreenPointToRay(p), hit) &&
                &hit.collider->object() == &part.object()) {
                screenPoint = p;
                return true;
            }
        }
    }
    return false;
}

std::vector<MeshRenderer*> PartReach::Unreachable(Engine& engine, Vec3 pivot,
                                                  std::vector<MeshRenderer*> parts, bool painting) {
    Camera* camera = Camera::Main(engine);
    if (!camera) {
        return parts;
    }
    Transform& view = camera->object().transform;
    const Vec3 startPosition = view.localPosition();
    const Quat startRotation = view.localRotation();
    std::vector<Collider*> switchedOff;
    bool reachedAny = false;
    // Tests the remaining parts from wherever the camera now stands and drops those it reaches, so
    // later poses have fewer to try.
    auto tryHere = [&] {
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [&](MeshRenderer* part) {
                                       Vec2 p;
                                       return ScreenPointOnPart(engine, *part, p, false);
                                   }),
                    parts.end());
    };
    do {
        std::size_t before = parts.size();
        // Copied before the pass, so that the parts reached in it are those in open but no longer
        // in parts.
        std::vector<MeshRenderer*> open = parts;
        view.SetLocalPosition(startPosition);
        view.SetLocalRotation(startRotation);
        tryHere();
        for (float height : kOrbitHeights) {
            for (int turn = 0; turn < kOrbitTurns && !parts.empty(); ++turn) {
                // Each view is built afresh from the starting pose, so turns and tilts do not add
                // up from one view to the next.
                view.SetLocalPosition(startPosition);
                view.SetLocalRotation(startRotation);
                view.RotateAround(pivot, kUp, 360.0f / kOrbitTurns * static_cast<float>(turn));
                Vec3 p = view.position() - pivot;
                float radius = glm::length(p);
                // The camera keeps its distance from the pivot, so it cannot rise to that height:
                // at radius 10, the heights 12 and 16 are skipped. This also keeps asin within its
                // range and avoids dividing by a zero radius.
                if (height >= radius) {
                    continue;
                }
                // The wanted elevation less the present one: at radius 10 with p.y at 8, a height
                // of 5.5 gives about 33.4 - 53.1 = -19.7 degrees.
                float degrees = glm::degrees(std::asin(height / radius) -
                                             std::asin(std::clamp(p.y / radius, -1.0f, 1.0f)));
                Vec3 axis = glm::cross(p, kUp);
                view.RotateAround(pivot, axis, degrees);
                // If the tilt missed the height, it went the wrong way; turning back by twice the
                // angle undoes it and tilts as far in the other direction.
                if (std::abs(view.position().y - pivot.y - height) > 0.1f) {
                    view.RotateAround(pivot, axis, -2 * degrees);
                }
                tryHere();
            }
        }
        reachedAny = parts.size() < before;
        if (painting && reachedAny) {
            // What was reached is painted: its collider goes, as the game's does.
            for (MeshRenderer* part : open) {
                if (std::find(parts.begin(), parts.end(), part) != parts.end()) {
                    continue;
                }
                auto* collider = part->object().Get<Collider>();
                // Only colliders that were enabled are noted, so one that was already off is not
                // switched on at the end.
                if (collider && collider->enabled) {
                    collider->enabled = false;
                    switchedOff.push_back(collider);
                }
            }
        }
    } while (painting && reachedAny && !parts.empty());
    for (Collider* collider : switchedOff) {
        collider->enabled = true;
    }
    view.SetLocalPosition(startPosition);
    view.SetLocalRotation(startRotation);
    return parts;
}

} // namespace ph
