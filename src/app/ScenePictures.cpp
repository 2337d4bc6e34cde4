#include "app/ScenePictures.h"

#include "app/Launcher.h"
#include "backend/gl/GlRenderer.h"
#include "backend/gl/RenderTarget.h"
#include "backend/gl/Screenshot.h"
#include "colouring/GameManager.h"
#include "database/DbConnections.h"
#include "database/DbThread.h"
#include "database/GameDatabase.h"
#include "home/ImportedGallery.h"
#include "importing/ImportedScenes.h"
#include "platform/3d/Bounds.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace ph {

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

// Every save handed to the database thread lands and the kept connections
// close, so that the data directory can change under the game database.
void LetGoOfTheDatabase() {
    DbThread::WaitIdle();
    DbConnections::CloseIdle();
    GameDatabase::ForgetCheckedFiles();
}

} // namespace

bool ScenePictures::Draw(const std::string& scene, int size, const fs::path& capture,
                         const fs::path& finish) {
    GlRenderer renderer(PH_FONT_FILE);
    RenderTarget target;
    target.Resize(size, size);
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
    Write(renderer, engine, target, capture);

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
    Write(renderer, engine, target, finish);
    return true;
}

bool ScenePictures::HasImported(const std::string& scene) {
    const fs::path folder = fs::path(Paths::DataPath()) / ImportedScenes::kFolder / scene;
    std::error_code ec;
    return fs::is_regular_file(folder / (std::string(ImportedGallery::kCapturePicture) + ".png"),
                               ec) &&
           fs::is_regular_file(folder / (std::string(ImportedGallery::kFinishPicture) + ".png"),
                               ec);
}

bool ScenePictures::DrawImported(const std::string& scene) {
    const std::string data = Paths::DataPath();
    const fs::path folder = fs::path(data) / ImportedScenes::kFolder / scene;
    const fs::path scratch =
        fs::temp_directory_path() / ("paintedherd-pictures." + std::to_string(getpid()));
    bool drawn = false;
    LetGoOfTheDatabase(); // the player's saves land and their connections close first
    try {
        fs::remove_all(scratch);
        // The scene's screen, its folder and the list, not every imported model.
        const fs::path from = fs::path(data) / ImportedScenes::kFolder;
        const fs::path to = scratch / ImportedScenes::kFolder;
        fs::create_directories(to);
        fs::copy(from / scene, to / scene, fs::copy_options::recursive);
        fs::copy_file(from / (scene + ".json"), to / (scene + ".json"));
        fs::copy_file(from / ImportedScenes::kList, to / ImportedScenes::kList);
        Paths::SetDataPath(scratch.string());
        drawn =
            Draw(scene, kSize, folder / (std::string(ImportedGallery::kCapturePicture) + ".png"),
                 folder / (std::string(ImportedGallery::kFinishPicture) + ".png"));
    } catch (const std::exception& e) {
        Log::Error("the pictures of " + scene + " cannot be drawn: " + e.what());
    }
    LetGoOfTheDatabase();
    Paths::SetDataPath(data);
    BuiltInResources::ClearCache(); // the new pictures are read afresh
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (!drawn) {
        Log::Warning("no pictures for " + scene + ": its tiles show its name only");
    }
    return drawn;
}

} // namespace ph
