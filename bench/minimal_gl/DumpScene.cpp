// Writes the triangles a screen shows, as the game's 3D pass sees them after
// its first frames, for the minimal GL program (MinimalGl.cpp): run headless,
// flattened to world space, one colour per triangle (its material slot's).
//
//   minimal_gl_scene ASSETS_DIR SCREEN WIDTH HEIGHT OUT_FILE
//
// The file: the view-projection matrix for a WIDTH × HEIGHT screen (16
// floats, column-major), the direction to the light (3 floats), the camera's
// position (3 floats), the vertex count (uint32), then per vertex position
// (3), flat normal (3, out of the front face), colour (4).

#include "app/Launcher.h"
#include "app/RunOptions.h"
#include "database/DbConnections.h"
#include "database/DbThread.h"
#include "platform/3d/Camera.h"
#include "platform/3d/Light.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/EngineTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/type_ptr.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace ph;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s ASSETS_DIR SCREEN WIDTH HEIGHT OUT_FILE\n", argv[0]);
        return 1;
    }
    const std::string out = argv[5];
    const float width = std::strtof(argv[3], nullptr);
    const float height = std::strtof(argv[4], nullptr);
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("minimal_gl_scene_" + std::to_string(::getpid()));
    RunOptions options;
    options.assetsDir = argv[1];
    options.dataDir = data.string();
    options.headless = true;
    std::vector<float> vertices;
    Mat4 viewProjection(1.0f);
    Vec3 toLight = glm::normalize(Vec3(0.3f, 1.0f, -0.5f));
    Vec3 cameraPosition(0.0f);
    {
        auto lock = Launcher::Prepare(options, argv[0]);
        Engine engine;
        AddEnginePasses(engine);
        engine.screenSize = Vec2(width, height);
        if (!Launcher::OpenFirstScreen(engine, argv[2])) {
            return 2;
        }
        for (int i = 0; i < 5; ++i) {
            engine.Step(1.0f / 60.0f);
        }
        Camera* camera = Camera::Main(engine);
        if (!camera) {
            std::fprintf(stderr, "%s: no camera\n", argv[2]);
            return 2;
        }
        viewProjection = camera->ProjectionMatrix(width / height) * camera->ViewMatrix();
        cameraPosition = camera->object().transform.position();
        for (Light* light : engine.FindComponents<Light>()) {
            if (light->enabled && light->type == LightType::Directional) {
                toLight = -light->direction();
                break;
            }
        }
        for (MeshRenderer* renderer : engine.FindComponents<MeshRenderer>()) {
            if (!renderer->enabled || !renderer->mesh) {
                continue;
            }
            const Mesh& mesh = *renderer->mesh;
            const Mat4 model = renderer->object().transform.LocalToWorld();
            for (std::size_t slot = 0; slot < mesh.submeshes.size(); ++slot) {
                Color color = Color::White();
                if (!renderer->materials.empty()) {
                    color =
                        renderer->materials[std::min(slot, renderer->materials.size() - 1)].color;
                }
                if (color.a <= 0.0f) {
                    continue;
                }
                const std::vector<std::uint32_t>& indices = mesh.submeshes[slot];
                for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
                    Vec3 p[3];
                    for (int k = 0; k < 3; ++k) {
                        p[k] = Vec3(model * Vec4(mesh.vertices.at(indices[t + k]), 1.0f));
                    }
                    Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
                    float length = glm::length(n);
                    n = length > 0.0f ? n / length : Vec3(0, 1, 0);
                    for (const Vec3& v : p) {
                        vertices.insert(vertices.end(), {v.x, v.y, v.z, n.x, n.y, n.z, color.r,
                                                         color.g, color.b, color.a});
                    }
                }
            }
        }
        // The saves handed to the database thread land and the kept
        // connections close while the data directory is still ours.
        DbThread::WaitIdle();
        DbConnections::CloseIdle();
    }
    std::filesystem::remove_all(data);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(glm::value_ptr(viewProjection)), 16 * sizeof(float));
    file.write(reinterpret_cast<const char*>(glm::value_ptr(toLight)), 3 * sizeof(float));
    file.write(reinterpret_cast<const char*>(glm::value_ptr(cameraPosition)), 3 * sizeof(float));
    auto count = static_cast<std::uint32_t>(vertices.size() / 10);
    file.write(reinterpret_cast<const char*>(&count), sizeof count);
    file.write(reinterpret_cast<const char*>(vertices.data()),
               static_cast<std::streamsize>(vertices.size() * sizeof(float)));
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %u triangles\n", out.c_str(), count / 3);
    return 0;
}
