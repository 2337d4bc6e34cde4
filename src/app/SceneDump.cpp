#include "app/SceneDump.h"

#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace ph {

std::string SceneDump::Json(Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    for (SceneObject* o : engine.AllObjects()) {
        Vec3 p = o->transform.position();
        nlohmann::json entry = {
            {"path", o->Path()}, {"tag", o->tag}, {"position", {p.x, p.y, p.z}}};
        if (auto* renderer = o->Get<MeshRenderer>()) {
            entry["height"] = renderer->bounds().size.y;
            nlohmann::json slots = nlohmann::json::array();
            for (const Material& slot : renderer->materials) {
                const Color& c = slot.color;
                slots.push_back({{"material", slot.name}, {"color", {c.r, c.g, c.b, c.a}}});
            }
            entry["slots"] = slots;
        }
        if (auto* camera = o->Get<Camera>()) {
            entry["fieldOfView"] = camera->fieldOfView;
        }
        objects.push_back(entry);
    }
    nlohmann::json dump = {{"screen", engine.activeScreenName()}, {"objects", objects}};
    return dump.dump(1);
}

void SceneDump::Write(Engine& engine, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << Json(engine) << "\n";
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write the scene dump '" + path + "'");
    }
}

} // namespace ph
