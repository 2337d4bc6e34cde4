#include "content/ContentCheck.h"

#include "app/Autoplay.h"
#include "colouring/GameManager.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace ph::content {

// The colour science and the palette rule are the game's (colouring/PaletteRules).

namespace {
double Degrees(double radians) {
    return radians * 180.0 / 3.14159265358979323846;
}
} // namespace

// [SECTION] Palette

std::vector<PaletteEntry> SlotColours(SceneObject& modelRoot) {
    std::vector<PaletteEntry> out;
    for (MeshRenderer* part : modelRoot.GetInChildren<MeshRenderer>()) {
        for (const Material& slot : part->materials) {
            out.push_back({slot.name, slot.color});
        }
    }
    return out;
}

// [SECTION] Parts, framing and reach

namespace {

std::vector<MeshRenderer*> Parts(Engine& engine) {
    std::vector<MeshRenderer*> parts;
    if (GameManager* gm = engine.FindComponent<GameManager>()) {
        for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
            if (MeshRenderer* part = ref.get()) {
                parts.push_back(part);
            }
        }
    }
    return parts;
}

} // namespace

std::vector<std::string> CheckParts(Engine& engine, const std::string& scene) {
    std::vector<std::string> problems;
    std::vector<MeshRenderer*> parts = Parts(engine);
    if (parts.empty()) {
        return {scene + ": no parts (is the controller there, and a model under the object tagged "
                        "\"Scene\"?)"};
    }
    std::set<std::string> names;
    for (MeshRenderer* part : parts) {
        const std::string& name = part->object().name;
        auto* collider = part->object().Get<Collider>();
        if (!collider || !collider->enabled || !collider->mesh) {
            problems.push_back(scene + ": part '" + name + "' has no enabled collider with a mesh");
        }
        if (!names.insert(name).second) {
            problems.push_back(scene + ": part name '" + name + "' is used by two parts");
        }
        if (name.empty()) {
            problems.push_back(scene + ": a part has no name");
        }
        if (!part->mesh || part->materials.empty()) {
            problems.push_back(scene + ": part '" + name + "' has no mesh or no material slot");
        }
    }
    return problems;
}

std::vector<std::string> CheckFraming(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    if (!camera) {
        return {scene + ": no main camera"};
    }
    std::vector<std::string> problems;
    for (MeshRenderer* part : Parts(engine)) {
        if (!part->mesh) {
            continue;
        }
        const Transform& transform = part->object().transform;
        for (const Vec3& v : part->mesh->vertices) {
            Vec3 p = camera->WorldToScreenPoint(transform.TransformPoint(v));
            if (p.z <= camera->nearClipPlane || p.x < 0 || p.y < 0 || p.x > engine.screenSize.x ||
                p.y > engine.screenSize.y) {
                problems.push_back(scene + ": part '" + part->object().name +
                                   "' is cut off at the edge of the starting view");
                break;
            }
        }
    }
    return problems;
}

std::vector<std::string> CheckReachable(Engine& engine, const std::string& scene) {
    Camera* camera = Camera::Main(engine);
    SceneObject* plane = engine.FindByTag("Plane");
    if (!camera || !plane) {
        return {scene + ": no main camera or no object tagged \"Plane\" to turn about"};
    }
    Transform& view = camera->object().transform;
    const Vec3 startPosition = view.localPosition();
    const Quat startRotation = view.localRotation();
    const Vec3 pivot = plane->transform.position();

    std::vector<MeshRenderer*> open = Parts(engine);
    auto tryHere = [&] {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](MeshRenderer* part) {
                                      Vec2 p;
                                      return Autoplay::ScreenPointOnPart(engine, *part, p, false);
                                  }),
                   open.end());
    };
    tryHere();
    // Heights of the orbit band the camera can reach at its distance.
    const float heights[] = {5.5f, 8.0f, 12.0f, 16.0f};
    for (float height : heights) {
        for (int turn = 0; turn < 12 && !open.empty(); ++turn) {
            view.SetLocalPosition(startPosition);
            view.SetLocalRotation(startRotation);
            view.RotateAround(pivot, kUp, 30.0f * static_cast<float>(turn));
            Vec3 p = view.position() - pivot;
            float radius = glm::length(p);
            if (height >= radius) {
                continue;
            }
            float degrees = static_cast<float>(Degrees(
                std::asin(height / radius) - std::asin(std::clamp(p.y / radius, -1.0f, 1.0f))));
            Vec3 axis = glm::cross(p, kUp);
            view.RotateAround(pivot, axis, degrees);
            if (std::abs(view.position().y - pivot.y - height) > 0.1f) {
                view.RotateAround(pivot, axis, -2 * degrees);
            }
            tryHere();
        }
    }
    view.SetLocalPosition(startPosition);
    view.SetLocalRotation(startRotation);
    std::vector<std::string> problems;
    for (MeshRenderer* part : open) {
        problems.push_back(scene + ": part '" + part->object().name +
                           "' cannot be tapped: no ray from the orbit band reaches it first");
    }
    return problems;
}

} // namespace ph::content
