// The perspective camera: screen mapping, rays through screen points and the
// choice of the main camera.

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ph {
namespace {

using test::Harness;

// The tolerance is wider than for plain vectors because the same check serves pixel coordinates,
// which run to 1920 here.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The tag is a parameter so that the last test can add a camera that Main ranks below the tagged
// one.
Camera* AddCamera(Engine& engine, Vec3 position, const std::string& tag = "MainCamera") {
    SceneObject* o = engine.CreateObject("Camera");
    o->tag = tag;
    o->transform.SetLocalPosition(position);
    return o->Add<Camera>();
}

TEST(CameraTest, LeftHandedScreenMapping) {
    Harness h; // 1080 x 1920 pixels
    // The unrotated camera looks along +z, and the third screen component is the distance along
    // that axis: z = 0 is 10 ahead, z = -20 is 10 behind.
    Camera* camera = AddCamera(h.engine, {0, 0, -10});
    struct Case {
        const char* name;
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {"straight ahead: the centre", {0, 0, 0}, {540, 960, 10}},
        {"behind the camera: negative depth", {0, 0, -20}, {540, 960, -10}},
    };
    for (const Case& c : cases) {
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen);
    }
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 0}).x, 540.0f) << "+x is on the right";
    EXPECT_GT(camera->WorldToScreenPoint({0, 1, 0}).y, 960.0f) << "+y is up";

    // The top edge of the screen is half the vertical field of view above the axis.
    float top = 10.0f * std::tan(glm::radians(30.0f));
    ExpectNear(camera->WorldToScreenPoint({0, top, 0}), {540, 1920, 10});
    // The field of view is vertical, so the width follows from the aspect: at depth 10 the half
    // height is 5.77 and the half width 5.77 * 1080 / 1920 = 3.25. Pixel (0, 0) is the bottom left
    // corner.
    ExpectNear(camera->ScreenToWorldPoint({0, 0, 10}), {-top * 1080.0f / 1920.0f, -top, 0});
    ExpectNear(camera->ScreenToWorldPoint({540, 960, 5}), {0, 0, -5});

    // Half of 90 degrees has a tangent of 1, so at depth 4 the top edge is 4 units up, at z = -10
    // + 4 = -6. The change must take effect on the next call.
    camera->fieldOfView = 90;
    ExpectNear(camera->ScreenToWorldPoint({540, 1920, 4}), {0, 4, -6});
}

TEST(CameraTest, RoundTripThroughATurnedCamera) {
    Harness h;
    // A landscape size, unlike the harness's portrait one. The factors 400 and 300 below are half
    // of it.
    h.engine.screenSize = {800, 600};
    Camera* camera = AddCamera(h.engine, {3, 12, -15});
    camera->object().transform.LookAt({0, 1, 0});
    camera->fieldOfView = 45;
    for (Vec3 world : {Vec3(0, 1, 0), Vec3(2, 0, 3), Vec3(-3, 4, 1), Vec3(1, -1, -2)}) {
        Vec3 screen = camera->WorldToScreenPoint(world);
        ExpectNear(camera->ScreenToWorldPoint(screen), world);
        Ray ray = camera->ScreenPointToRay(Vec2(screen));
        // Projects the world point onto the ray, which relies on a direction of unit length. The
        // result equals the point only if the ray passes through it.
        Vec3 along = ray.origin + ray.direction * glm::dot(world - ray.origin, ray.direction);
        ExpectNear(along, world);

        // The matrices agree with the mapping: clip space x, y in -1..1 over the screen.
        Vec4 clip =
            camera->ProjectionMatrix(camera->aspect()) * camera->ViewMatrix() * Vec4(world, 1);
        // Clip space runs over two units, so adding 1 and multiplying by half the width gives
        // pixels: 0 becomes 400, and 1 becomes 800.
        EXPECT_NEAR((clip.x / clip.w + 1) * 400, screen.x, 1e-2f);
        EXPECT_NEAR((clip.y / clip.w + 1) * 300, screen.y, 1e-2f);
    }
    // Depth runs -1 at the near plane to 1 at the far plane.
    const Transform& t = camera->object().transform;
    // 0.3 and 1000 are the camera's default near and far distances. The aspect of 1 is harmless
    // here, as it does not enter depth.
    for (auto [distance, depth] : {std::pair{0.3f, -1.0f}, std::pair{1000.0f, 1.0f}}) {
        Vec4 clip = camera->ProjectionMatrix(1) * camera->ViewMatrix() *
                    Vec4(t.position() + t.forward() * distance, 1);
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
    }
}

TEST(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndHitsWhatIsShown) {
    Harness h;
    Camera* camera = AddCamera(h.engine, {0, 0, -10});
    SceneObject* cube = h.engine.CreateObject("Cube");
    cube->transform.SetLocalPosition({2, 1, 0});
    // The cube has sides of 1 around its centre, so the face towards the camera lies at z = -0.5.
    // The ray test needs the collider as well as the mesh.
    cube->Add<MeshRenderer>()->mesh = Mesh::CreateCube();
    cube->Add<Collider>();

    Ray centre = camera->ScreenPointToRay({540, 960});
    // The near plane is 0.3 in front of the camera: -10 + 0.3 = -9.7.
    ExpectNear(centre.origin, {0, 0, -9.7f});
    ExpectNear(centre.direction, {0, 0, 1});

    Vec3 shown = camera->WorldToScreenPoint({2, 1, -0.5f}); // the cube's front face centre
    RayHit hit;
    // Goes from world to pixel to ray and back to the same world point, so drawing and picking
    // must agree.
    ASSERT_TRUE(CastRay(h.engine, camera->ScreenPointToRay(Vec2(shown)), hit));
    EXPECT_EQ(&hit.collider->object(), cube);
    ExpectNear(hit.point, {2, 1, -0.5f});
}

TEST(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    Harness h;
    EXPECT_EQ(Camera::Main(h.engine), nullptr);
    Camera* untagged = AddCamera(h.engine, {}, "");
    EXPECT_EQ(Camera::Main(h.engine), untagged) << "no tagged camera: the first enabled one";
    Camera* tagged = AddCamera(h.engine, {});
    EXPECT_EQ(Camera::Main(h.engine), tagged);
    // A tagged camera drops out in two separate ways, by its own enabled flag and by its object
    // being inactive. Each is tried alone, with the flag restored in between.
    tagged->enabled = false;
    EXPECT_EQ(Camera::Main(h.engine), untagged);
    tagged->enabled = true;
    tagged->object().Deactivate();
    EXPECT_EQ(Camera::Main(h.engine), untagged);
    // The tagged camera's object is still inactive, so no usable camera is left and the result is
    // null.
    untagged->enabled = false;
    EXPECT_EQ(Camera::Main(h.engine), nullptr);
}

} // namespace
} // namespace ph
