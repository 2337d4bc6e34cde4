#include "colouring/TapHelp.h"

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph {

namespace {

// The point of triangle abc nearest p (all on the screen).
Vec2 NearestOnTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Inside (either winding): p itself.
    auto side = [](Vec2 o, Vec2 u, Vec2 v) {
        return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
    };
    float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(negative && positive)) {
        return p;
    }
    auto onSegment = [](Vec2 q, Vec2 u, Vec2 v) {
        Vec2 uv = v - u;
        float length2 = glm::dot(uv, uv);
        float t = length2 > 0 ? std::clamp(glm::dot(q - u, uv) / length2, 0.0f, 1.0f) : 0.0f;
        return u + uv * t;
    };
    Vec2 best = onSegment(p, a, b);
    for (Vec2 candidate : {onSegment(p, b, c), onSegment(p, c, a)}) {
        if (glm::distance(p, candidate) < glm::distance(p, best)) {
            best = candidate;
        }
    }
    return best;
}

} // namespace

bool TapHelp::IsGrey(const MeshRenderer& part) {
    return std::any_of(part.materials.begin(), part.materials.end(),
                       [](const Material& slot) { return ColorMatch(slot.color, Color::Grey()); });
}

float TapHelp::ScreenDistance(const Camera& camera, const MeshRenderer& part, Vec2 tap,
                              std::vector<Vec2>& probes) {
    probes.clear();
    float best = std::numeric_limits<float>::infinity();
    const Mesh* mesh = part.mesh.get();
    if (!mesh) {
        return best;
    }
    const Transform& transform = part.object().transform;
    std::vector<Vec3> screen;
    screen.reserve(mesh->vertices.size());
    for (const Vec3& v : mesh->vertices) {
        screen.push_back(camera.WorldToScreenPoint(transform.TransformPoint(v)));
    }
    // Each triangle in front of the camera: its distance from the tap, and a
    // point half a pixel inside it from the nearest one (a ray there meets it).
    struct Near {
        float distance;
        Vec2 point;
        Vec2 centre;
    };
    std::vector<Near> nears;
    const float nearPlane = camera.nearClipPlane;
    for (const std::vector<std::uint32_t>& triangles : mesh->submeshes) {
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const Vec3& a = screen[triangles[i]];
            const Vec3& b = screen[triangles[i + 1]];
            const Vec3& c = screen[triangles[i + 2]];
            if (a.z <= nearPlane || b.z <= nearPlane || c.z <= nearPlane) {
                continue;
            }
            Vec2 q = NearestOnTriangle(tap, Vec2(a), Vec2(b), Vec2(c));
            Vec2 centre = (Vec2(a) + Vec2(b) + Vec2(c)) / 3.0f;
            Vec2 in = centre - q;
            float length = glm::length(in);
            Vec2 inside = length > 0.5f ? q + in / length * 0.5f : centre;
            nears.push_back({glm::distance(tap, q), inside, centre});
            best = std::min(best, nears.back().distance);
        }
    }
    // The nearest few triangles are where the part would be seen from the tap;
    // one of them hidden (a face turned away, or behind another part) is not
    // the part's last chance.
    constexpr std::size_t kProbes = 6;
    std::size_t n = std::min(kProbes, nears.size());
    std::partial_sort(nears.begin(), nears.begin() + static_cast<std::ptrdiff_t>(n), nears.end(),
                      [](const Near& x, const Near& y) { return x.distance < y.distance; });
    for (std::size_t i = 0; i < n; ++i) {
        probes.push_back(nears[i].point);
        probes.push_back(nears[i].centre);
    }
    return best;
}

Collider* TapHelp::NearestGreyPart(Engine& engine,
                                   const std::vector<ComponentRef<MeshRenderer>>& parts, Vec2 tap) {
    Camera* camera = Camera::Main(engine);
    if (!camera) {
        return nullptr;
    }
    // The short side: a phone held either way keeps its fingertip.
    const float reach = kReachShare * std::min(engine.screenSize.x, engine.screenSize.y);
    struct Candidate {
        float distance;
        std::vector<Vec2> probes;
        MeshRenderer* part;
        Collider* collider;
    };
    std::vector<Candidate> candidates;
    for (const ComponentRef<MeshRenderer>& ref : parts) {
        MeshRenderer* part = ref.get();
        if (!part || !part->object().activeWithParents() || !IsGrey(*part)) {
            continue;
        }
        Collider* collider = part->object().Get<Collider>();
        if (!collider || !collider->enabled) {
            continue;
        }
        std::vector<Vec2> probes;
        float d = ScreenDistance(*camera, *part, tap, probes);
        if (d <= reach) {
            candidates.push_back({d, std::move(probes), part, collider});
        }
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& x, const Candidate& y) { return x.distance < y.distance; });
    for (const Candidate& c : candidates) {
        // Seen near the tap: a ray through one of its nearest triangles meets
        // this part first.
        for (const Vec2& probe : c.probes) {
            RayHit hit;
            if (CastRay(engine, camera->ScreenPointToRay(probe), hit) &&
                hit.collider == c.collider) {
                return c.collider;
            }
        }
    }
    return nullptr;
}

} // namespace ph
