/*
 * Turns the current state of an engine's scene into values that checks can compare. Json builds
 * the text and Write puts it in a file, while ModelOnScreen and PaletteColours answer narrower
 * questions directly. None of them steps the engine, so they show the scene as the last frame left
 * it.
 */
#include "app/SceneDump.h"

#include "colouring/ButtonX.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace ph {

// Keys that depend on a component are left out when the object lacks it, so readers must test for
// them.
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
        if (auto* label = o->Get<Text>(); label && label->enabled) {
            entry["text"] = label->text;
        }
        if (auto* camera = o->Get<Camera>()) {
            entry["fieldOfView"] = camera->fieldOfView;
        }
        objects.push_back(entry);
    }
    nlohmann::json dump = {{"screen", engine.activeScreenName()}, {"objects", objects}};
    // Indented by one space; the library keeps object keys sorted, which lets two dumps be
    // compared line by line.
    return dump.dump(1);
}

void SceneDump::Write(Engine& engine, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << Json(engine) << "\n";
    out.close();
    // Tested after close because buffered output may fail only when flushed; a failed open is
    // caught by the same test.
    if (!out) {
        throw std::runtime_error("cannot write the scene dump '" + path + "'");
    }
}

bool SceneDump::ModelOnScreen(Engine& engine, Vec2& lo, Vec2& hi) {
    Camera* camera = Camera::Main(engine);
    SceneObject* model = engine.FindByTag("AnimalsNoColor");
    if (!camera || !model) {
        return false;
    }
    // The box starts inside out, so the first corner replaces both ends. If the model has no mesh
    // parts it stays so, and the final comparison returns false.
    lo = Vec2(1e9f);
    hi = Vec2(-1e9f);
    for (MeshRenderer* part : model->GetInChildren<MeshRenderer>()) {
        Bounds b = part->bounds();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the minimum or maximum per axis: i = 5 (binary 101) is max
            // x, min y, max z.
            Vec3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                        i & 4 ? b.max().z : b.min().z);
            Vec3 s = camera->WorldToScreenPoint(corner);
            lo = glm::min(lo, Vec2(s));
            hi = glm::max(hi, Vec2(s));
        }
    }
    return lo.x <= hi.x;
}

std::vector<Color> SceneDump::PaletteColours(Engine& engine) {
    std::vector<Color> colours;
    for (ButtonX* button : engine.FindComponents<ButtonX>()) {
        auto images = button->object().GetInChildren<Image>();
        // Buttons with fewer than three images are skipped, so the list can be shorter than the
        // number of buttons.
        if (images.size() > 2) {
            colours.push_back(images[2]->color);
        }
    }
    return colours;
}

} // namespace ph
