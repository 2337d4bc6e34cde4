// The 3D components as screen data writes them: built-in meshes, materials with
// shader parameters, camera and light fields; and world-space bounds.

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/Light.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

using test::Harness;

// Loads scenes from JSON through the harness, finds objects by name and reads their components
// back, covering fields that were written and fields left to their defaults. Bad component data
// must make the load throw with a message that points at the culprit. The last test builds a
// parent and child in code instead, to check that bounds take in both transforms.
TEST(SceneData3dTest, ComponentsFromScreenData) {
    Harness h;
    h.OpenFixture("Field", R"({"objects": [
        {"name": "Plane", "tag": "Plane", "position": [0, -1, 0], "components": [
            {"type": "MeshRenderer", "mesh": "Plane", "materials": [
                {"name": "Grass", "color": [0.2, 0.6, 0.2, 1], "shader": "Lit",
                 "floats": {"_Glossiness": 0.25}, "vectors": {"_Tint": [1, 0.5, 0.25, 1]}}]},
            {"type": "Collider"}]},
        {"name": "Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "farClipPlane": 200}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "color": [1, 0.95, 0.9], "intensity": 1.2}]}
    ]})");

    auto* ground = h.engine.FindByName("Plane")->Get<MeshRenderer>();
    ASSERT_EQ(ground->materials.size(), 1u);
    const Material& grass = ground->materials[0];
    EXPECT_EQ(grass.name, "Grass");
    EXPECT_EQ(grass.shader, "Lit");
    EXPECT_FLOAT_EQ(grass.GetFloat("_Glossiness"), 0.25f);
    EXPECT_FLOAT_EQ(grass.GetFloat("_Missing", 7), 7.0f);
    EXPECT_EQ(grass.GetVector("_Tint"), Vec4(1, 0.5f, 0.25f, 1));
    Bounds box = ground->bounds();
    EXPECT_EQ(box.center, Vec3(0, -1, 0));
    EXPECT_EQ(box.size, Vec3(10, 0, 10));

    Camera* camera = Camera::Main(h.engine);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 200);
    // The JSON leaves this field out, so the value is the default; the light's type is checked the
    // same way below.
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.3f);
    RayHit hit;
    // The pixel is the middle of a 1080 by 1920 screen, so the ray follows the camera's forward
    // axis. It drops 11, from y 10 to -1, and at 45 degrees moves 11 along z too: -10 + 11 = 1.
    // The assert ends the test on a miss, before the hit's collider is followed.
    ASSERT_TRUE(CastRay(h.engine, camera->ScreenPointToRay({540, 960}), hit));
    EXPECT_EQ(hit.collider->object().name, "Plane");
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-4f) << "looking 45 degrees down from 11 above the ground";

    auto* sun = h.engine.FindByName("Sun")->Get<Light>();
    EXPECT_FLOAT_EQ(sun->intensity, 1.2f);
    EXPECT_EQ(sun->type, LightType::Directional);
    EXPECT_LT(sun->direction().y, 0.0f) << "pitched down";
}

TEST(SceneData3dTest, BadValuesNameTheField) {
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "MeshRenderer.mesh"},
        {R"({"type": "MeshRenderer", "materials": [{"colour": [1, 0, 0]}]})",
         "unknown material key"},
        {R"({"type": "Animation", "clips": [{}]})", "imported model"},
    };
    for (const Case& c : cases) {
        Harness h;
        try {
            h.OpenFixture("Bad", std::string(R"({"objects": [{"name": "Thing", "components": [)") +
                                     c.component + "]}]}");
            // Reached only when the load did not throw; the failure is recorded and the loop goes
            // on to the next case.
            ADD_FAILURE() << c.component;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SceneData3dTest, WorldBoundsOfATurnedScaledPart) {
    Harness h;
    SceneObject* parent = h.engine.CreateObject("Parent");
    parent->transform.SetLocalPosition({1, 2, 3});
    parent->transform.SetLocalScale({2, 2, 2});
    SceneObject* part = h.engine.CreateObject("Part", parent);
    part->transform.SetLocalRotation(AngleAxis(90, kUp));
    part->transform.SetLocalScale({1, 3, 0.5f});
    part->Add<MeshRenderer>()->mesh = Mesh::CreateCube();
    // With the parent's 2 applied, a unit cube measures 2 by 6 by 1 before the turn, and the
    // quarter turn swaps x and z. The part has no offset of its own, so its centre is the parent's
    // position.
    Bounds box = part->Get<MeshRenderer>()->bounds();
    EXPECT_NEAR(glm::distance(box.center, Vec3(1, 2, 3)), 0, 1e-5f);
    // Turned a quarter, the part's depth lies along x and its width along z.
    EXPECT_NEAR(glm::distance(box.size, Vec3(1, 6, 2)), 0, 1e-5f);
}

} // namespace
} // namespace ph
