// herd_pictures: the gallery pictures of the colouring screens, drawn offscreen
// by the game's own renderer from the shipped screens and models:
//   resources/CaptureSprite/<Scene>.png        the scene in progress (half its
//                                              colours painted, the rest white)
//   resources/FinishSprite/Finish<Scene>.png   the finished, animated herd
// Without the user interface, square, SIZE pixels (default 256).
//
//   herd_pictures --assets DIR [--size SIZE] [Scene ...]   (default: every Scene<N>)
// tools/content/make_pictures.sh builds and runs it over the shipped assets.

#include "app/GameServices.h"
#include "app/Launcher.h"
#include "backend/gl/GlRenderer.h"
#include "backend/gl/RenderTarget.h"
#include "backend/gl/Screenshot.h"
#include "backend/sdl/Window.h"
#include "colouring/GameManager.h"
#include "platform/3d/Bounds.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ph;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The screens frame the herd for a 9:16 portrait view; a square picture shows
// the same herd closer.
constexpr float kPictureFieldOfView = 36.0f;

void HideInterface(Engine& engine) {
    for (Canvas* canvas : engine.FindComponents<Canvas>()) {
        canvas->object().Deactivate();
    }
}

void Write(GlRenderer& renderer, Engine& engine, RenderTarget& target, const fs::path& file) {
    renderer.Draw(engine, target.framebuffer(), target.width(), target.height());
    fs::create_directories(file.parent_path());
    Screenshot::WritePng(file.string(), target.width(), target.height(), target.ReadPixels());
    std::printf("%s\n", file.string().c_str());
}

// Looks at the middle of the herd from the starting camera's direction, from
// as far as fits the sphere around all its parts' vertices into the square: the
// herd sits centred in its picture, at the same size in every scene.
void CentreOnHerd(Camera& camera, GameManager& gm) {
    std::vector<Vec3> points;
    for (const ComponentRef<MeshRenderer>& ref : gm.allMeshRenderer) {
        if (MeshRenderer* part = ref.get(); part && part->mesh) {
            const Transform& t = part->object().transform;
            for (const Vec3& v : part->mesh->vertices) {
                points.push_back(t.TransformPoint(v));
            }
        }
    }
    if (points.empty()) {
        return;
    }
    Bounds box(points.front(), Vec3(0));
    for (const Vec3& p : points) {
        box.Encapsulate(p);
    }
    float radius = 0;
    for (const Vec3& p : points) {
        radius = std::max(radius, glm::length(p - box.center));
    }
    Transform& view = camera.object().transform;
    const Vec3 direction = view.forward();
    const float distance = radius / std::sin(glm::radians(camera.fieldOfView / 2));
    view.SetPosition(box.center - direction * distance);
    view.LookAt(box.center);
}

// Opens the scene, paints the first half of its palette and draws it; then
// shows the animated twin a second into its clip and draws that.
bool Pictures(const std::string& scene, const RunOptions& options, const char* executable, int size,
              GlRenderer& renderer, RenderTarget& target) {
    ResetGameServices(); // a fresh game database and store for every scene
    Launcher::Prepare(options, executable);
    const fs::path resources = fs::path(options.assetsDir) / "resources";
    Engine engine;
    AddEnginePasses(engine);
    engine.screenSize = Vec2(size, size);
    if (!Launcher::OpenFirstScreen(engine, scene)) {
        return false;
    }
    engine.Step(kFrame);
    GameManager* gm = engine.FindComponent<GameManager>();
    if (!gm) {
        Log::Error(scene + ": no GameManager: not a colouring screen");
        return false;
    }
    gm->enabled = false; // no painting or celebration: the palette is about to vanish
    HideInterface(engine);
    if (Camera* camera = Camera::Main(engine)) {
        camera->fieldOfView = kPictureFieldOfView;
        CentreOnHerd(*camera, *gm);
    }
    const std::size_t painted = (gm->allMaterials.size() + 1) / 2;
    for (const ComponentRef<MeshRenderer>& ref : gm->allMeshRenderer) {
        for (Material& slot : ref->materials) {
            for (std::size_t i = 0; i < painted; ++i) {
                if (slot.name == gm->allMaterials[i]->name) {
                    slot.color = gm->allColors[i];
                }
            }
        }
    }
    engine.Step(kFrame);
    Write(renderer, engine, target, resources / "CaptureSprite" / (scene + ".png"));

    if (SceneObject* still = gm->animalsNoColor.get()) {
        still->Deactivate();
    }
    if (SceneObject* moving = gm->animalsAnimation.get()) {
        moving->Activate();
    }
    for (int i = 0; i < 60; ++i) {
        engine.Step(kFrame);
    }
    HideInterface(engine);
    Write(renderer, engine, target, resources / "FinishSprite" / ("Finish" + scene + ".png"));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string assets;
    int size = 256;
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "herd_pictures: unknown option %s\n"
                         "usage: herd_pictures --assets DIR [--size SIZE] [Scene ...]\n",
                         arg.c_str());
            return 1;
        } else {
            scenes.push_back(arg);
        }
    }
    if (assets.empty() || !fs::is_directory(fs::path(assets) / "screens") || size < 16) {
        std::fprintf(stderr, "herd_pictures: --assets must name a directory with screens/, and "
                             "--size be 16 or more\n");
        return 1;
    }
    if (scenes.empty()) {
        const std::regex name("Scene[0-9]+");
        for (const auto& entry : fs::directory_iterator(fs::path(assets) / "screens")) {
            if (std::regex_match(entry.path().stem().string(), name)) {
                scenes.push_back(entry.path().stem().string());
            }
        }
        std::sort(scenes.begin(), scenes.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(5)) < std::stoi(b.substr(5));
        });
    }

    assets = fs::absolute(assets).string();
    fs::path data = fs::temp_directory_path() / ("herd_pictures." + std::to_string(getpid()));
    RunOptions options;
    options.assetsDir = assets;
    options.dataDir = data.string();

    int status = 0;
    try {
        WindowSettings settings;
        settings.hidden = true;
        settings.width = size;
        settings.height = size;
        Window window(settings);
        GlRenderer renderer(PH_FONT_FILE);
        RenderTarget target;
        target.Resize(size, size);
        for (const std::string& scene : scenes) {
            if (!Pictures(scene, options, argv[0], size, renderer, target)) {
                std::fprintf(stderr, "herd_pictures: %s: no pictures\n", scene.c_str());
                status = 2;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "herd_pictures: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
