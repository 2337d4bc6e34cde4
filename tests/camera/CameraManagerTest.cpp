// One-finger orbit within the height band, two-finger pinch zoom and pan, and
// fingers over the UI left alone.

#include "camera/CameraManager.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/ViewFraming.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ph::test {
namespace {

constexpr const char* kScreen = R"({"objects": [
  {"name": "Plane", "tag": "Plane"},
  {"name": "Cam", "tag": "MainCamera", "position": [0, 10, -20],
   "components": [{"type": "Camera", "fieldOfView": 50}, {"type": "CameraManager"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [
      {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0], "pivot": [0.5, 0],
       "lowerLeftOffset": [0, 0], "upperRightOffset": [0, 300]},
      {"type": "Image"}]}]}
]})";

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.OpenFixture("Cam", kScreen);
        h.Step();
        cam = &h.engine.FindByName("Cam")->transform;
        cam->LookAt({0, 0, 0});
        camera = h.engine.FindByName("Cam")->Get<Camera>();
    }
    // One finger from `from`, moved by `step` on each of `frames` frames.
    void Drag(Vec2 from, Vec2 step, int frames, float seconds = 0.1f) {
        h.engine.input.PressFinger(0, from);
        h.Step(1, seconds);
        for (int i = 0; i < frames; ++i) {
            from += step;
            h.engine.input.MoveFinger(0, from);
            h.Step(1, seconds);
        }
        h.engine.input.ReleaseFinger(0);
        h.Step(1, seconds);
    }
    // Two fingers down together, then each moved by its step on each frame.
    void TwoFingers(Vec2 a, Vec2 b, Vec2 stepA, Vec2 stepB, int frames, float seconds) {
        h.engine.input.PressFinger(0, a);
        h.engine.input.PressFinger(1, b);
        h.Step(1, seconds);
        for (int i = 0; i < frames; ++i) {
            a += stepA;
            b += stepB;
            h.engine.input.MoveFinger(0, a);
            h.engine.input.MoveFinger(1, b);
            h.Step(1, seconds);
        }
        h.engine.input.ReleaseFinger(0);
        h.engine.input.ReleaseFinger(1);
        h.Step(1, seconds);
    }
    GameHarness h;
    Transform* cam = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, HorizontalDragTurnsAboutThePlaneAndKeepsHeight) {
    Vec3 before = cam->position();
    Drag({540, 1000}, {18, 0}, 1); // 5 degrees per pixel per second: 18 px in 0.1 s = 9 degrees
    Vec3 after = cam->position();
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_NEAR(glm::length(after), glm::length(before), 1e-3);
    float turned = glm::degrees(std::acos(glm::dot(glm::normalize(Vec2(after.x, after.z)),
                                                   glm::normalize(Vec2(before.x, before.z)))));
    EXPECT_NEAR(turned, 9.0f, 1e-2);
    EXPECT_LT(after.x, 0); // from behind (z < 0) a positive yaw swings the camera to -x
    EXPECT_EQ(h.engine.FindByName("Cam")->Get<CameraManager>()->deltaPos1, Vec2(18, 0));
}

TEST_F(CameraTest, VerticalDragPitchesWithinTheBand) {
    float y0 = cam->position().y;
    Drag({540, 1000}, {0, 10}, 1); // dy > 0 turns by -5 degrees: the camera goes down
    float y1 = cam->position().y;
    EXPECT_LT(y1, y0);
    EXPECT_NEAR(cam->position().x, 0, 1e-4); // pitch alone, no yaw

    struct Case {
        float startHeight;
        Vec2 step;
    };
    for (Case c : {Case{37.5f, {0, -40}}, Case{5.2f, {0, 40}}}) {
        // Put the camera near a limit, then drag past it: the height stays put.
        float r = 40.0f;
        cam->SetPosition({0, c.startHeight, -std::sqrt(r * r - c.startHeight * c.startHeight)});
        cam->LookAt({0, 0, 0});
        float before = cam->position().y;
        Drag({540, 1000}, c.step, 1);
        EXPECT_NEAR(cam->position().y, before, 1e-3) << c.startHeight;
    }
}

TEST_F(CameraTest, PinchMovesTheFieldOfViewTowardsItsLimitsAndNeverPast) {
    float f0 = camera->fieldOfView;
    TwoFingers({400, 1000}, {700, 1000}, {-10, 0}, {10, 0}, 1, 0.1f); // spread: zoom in
    EXPECT_NEAR(camera->fieldOfView, f0 + (15 - f0) * 0.099f, 1e-3);
    TwoFingers({400, 1000}, {700, 1000}, {-10, 0}, {10, 0}, 50, 2.0f);
    EXPECT_GE(camera->fieldOfView, 15.0f);
    EXPECT_NEAR(camera->fieldOfView, 15.0f, 1e-3);
    TwoFingers({400, 1000}, {700, 1000}, {10, 0}, {-5, 0}, 5, 2.0f); // pinch: zoom out
    EXPECT_LE(camera->fieldOfView, 80.0f);
    EXPECT_NEAR(camera->fieldOfView, 80.0f, 1e-3);
}

TEST_F(CameraTest, TwoFingerPanMovesAgainstTheFingers) {
    Vec3 before = cam->position();
    TwoFingers({400, 1000}, {700, 1000}, {20, 0}, {20, 0}, 3, 0.1f);
    Vec3 moved = cam->position() - before;
    // Three frames at 12 units a second: 3.6 units, to the camera's left.
    EXPECT_NEAR(glm::length(moved), 3.6f, 1e-3);
    EXPECT_LT(glm::dot(moved, cam->right()), -3.5f);
}

TEST_F(CameraTest, AFingerOverTheUiDoesNothing) {
    Vec3 before = cam->position();
    Drag({540, 100}, {30, 0}, 3); // over the bar at the bottom
    EXPECT_EQ(cam->position(), before);
    TwoFingers({400, 100}, {700, 100}, {-10, 0}, {10, 0}, 3, 0.1f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
}

} // namespace
} // namespace ph::test

// [SECTION] The fitted start

namespace ph::test {
namespace {

// The small herd under a top bar and above a palette, both marked as
// covering the view.
constexpr const char* kFitScreen = R"({"objects": [
  {"name": "Plane", "tag": "Plane"},
  {"name": "Herd", "tag": "AnimalsNoColor", "model": "models/small.glb"},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "TopBar", "tag": "ViewCover", "components": [
      {"type": "UiRect", "lowerLeftAnchor": [0, 1], "upperRightAnchor": [1, 1], "pivot": [0.5, 1],
       "lowerLeftOffset": [0, -200], "upperRightOffset": [0, 0]},
      {"type": "Image"}]},
    {"name": "Palette", "tag": "ViewCover", "components": [
      {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0], "pivot": [0.5, 0],
       "lowerLeftOffset": [0, 0], "upperRightOffset": [0, 220]},
      {"type": "Image"}]}]},
  {"name": "Cam", "tag": "MainCamera", "position": [9, 8, 13], "rotation": [22.3, -145.3, 0],
   "components": [{"type": "Camera", "fieldOfView": 50}, {"type": "ViewFraming"},
                  {"type": "CameraManager"}]}
]})";

bool HerdInside(Engine& engine, const Rect& area) {
    Camera* camera = Camera::Main(engine);
    int vertices = 0;
    for (MeshRenderer* part : engine.FindByName("Herd")->GetInChildren<MeshRenderer>()) {
        for (const Vec3& v : part->mesh->vertices) {
            Vec3 p = camera->WorldToScreenPoint(part->object().transform.TransformPoint(v));
            if (p.x < area.x || p.y < area.y || p.x > area.max().x || p.y > area.max().y) {
                return false;
            }
            ++vertices;
        }
    }
    return vertices > 0;
}

TEST(CameraFit, TheHerdFitsAtTheStartAndAgainWhenTheScreenTurns) {
    GameHarness h;
    h.engine.screenSize = {390, 844};
    h.UseFixtureAssets();
    std::filesystem::create_directories(h.assets / "models");
    std::filesystem::copy_file(std::string(PH_SOURCE_ASSETS) + "/models/small.glb",
                               h.assets / "models/small.glb");
    h.OpenFixture("Cam", kFitScreen);
    h.Step();
    ViewFraming* framing = ViewFraming::OfMain(h.engine);
    ASSERT_NE(framing, nullptr);
    ASSERT_TRUE(framing->start());
    Rect area = framing->FreeArea();
    EXPECT_FLOAT_EQ(area.max().y, 844 - 200 * 390 / 1080.0f) << "below the top bar";
    EXPECT_FLOAT_EQ(area.y, 220 * 390 / 1080.0f) << "above the palette";
    EXPECT_TRUE(HerdInside(h.engine, area));
    float y = h.engine.FindByName("Cam")->transform.position().y;
    EXPECT_GE(y, CameraManager::kMinHeight);
    EXPECT_LE(y, CameraManager::kMaxHeight);

    h.engine.screenSize = {844, 390}; // turned to landscape, the view untouched
    h.Step();
    EXPECT_TRUE(HerdInside(h.engine, framing->FreeArea()));
    EXPECT_LT(
        glm::distance(h.engine.FindByName("Cam")->transform.position(), framing->start()->position),
        1e-3f);

    // A view the player turned stays; the start follows the screen.
    h.engine.FindByName("Cam")->transform.RotateAround({0, 0, 0}, kUp, 40);
    Vec3 turned = h.engine.FindByName("Cam")->transform.position();
    ViewFraming::Pose before = *framing->start();
    h.engine.screenSize = {390, 844};
    h.Step();
    EXPECT_EQ(h.engine.FindByName("Cam")->transform.position(), turned);
    EXPECT_GT(glm::distance(framing->start()->position, before.position), 1e-2f);
}

} // namespace
} // namespace ph::test
