// Fitting a camera's distance and sideways place to a set of points: every
// point lands inside the asked part of the screen, and the fit is tight (the
// points reach its edge on one axis), on tall, square and wide screens and
// for an off-centre part of the screen.

#include "platform/3d/ViewFit.h"
#include "platform/3d/Camera.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ph {
namespace {

TEST(ViewFit, PointsFillTheAskedAreaOnEveryShape) {
    // A long low box with a tall post at one end: wide one way, tall the other.
    std::vector<Vec3> points;
    for (int c = 0; c < 8; ++c) {
        points.emplace_back(c & 1 ? 4.0f : -4.0f, c & 2 ? 1.5f : 0.0f, c & 4 ? 1.0f : -1.0f);
    }
    points.emplace_back(3.5f, 4.0f, 0.0f);
    struct Case {
        Vec2 screen;
        ViewFit::Area area;
        Vec3 eulerDegrees;
    };
    const Case cases[] = {
        {{1080, 1920}, {{0, 0}, {1, 1}}, {22.3f, -145.3f, 0}},
        {{1170, 2532}, {{0.05f, 0.1f}, {0.95f, 0.9f}}, {22.3f, -145.3f, 0}},
        {{1080, 2580}, {{0, 0.07f}, {1, 0.9f}}, {10, 30, 0}},
        {{1536, 2048}, {{0.1f, 0.2f}, {0.9f, 0.95f}}, {35, 80, 0}},
        {{1920, 1080}, {{0.3f, 0}, {1, 1}}, {22.3f, -145.3f, 0}}, // a column on the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        test::Harness h;
        h.engine.screenSize = c.screen;
        SceneObject* o = h.engine.CreateObject("Camera");
        o->tag = "MainCamera";
        Camera* camera = o->Add<Camera>();
        camera->fieldOfView = 50;
        Quat rotation = Euler(c.eulerDegrees);
        ViewFit::Placement place =
            ViewFit::Fit(points, rotation, camera->fieldOfView, c.screen.x / c.screen.y, c.area);
        o->transform.SetPosition(place.position);
        o->transform.SetRotation(rotation);
        Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (const Vec3& p : points) {
            Vec3 s = camera->WorldToScreenPoint(p);
            ASSERT_GT(s.z, camera->nearClipPlane);
            lo = glm::min(lo, Vec2(s) / c.screen);
            hi = glm::max(hi, Vec2(s) / c.screen);
        }
        const float e = 1e-3f;
        EXPECT_GE(lo.x, c.area.lo.x - e);
        EXPECT_GE(lo.y, c.area.lo.y - e);
        EXPECT_LE(hi.x, c.area.hi.x + e);
        EXPECT_LE(hi.y, c.area.hi.y + e);
        // Tight: both edges touched on one axis, and centred on the other.
        bool acrossTight = std::abs(lo.x - c.area.lo.x) < e && std::abs(hi.x - c.area.hi.x) < e;
        bool downTight = std::abs(lo.y - c.area.lo.y) < e && std::abs(hi.y - c.area.hi.y) < e;
        EXPECT_TRUE(acrossTight || downTight)
            << lo.x << " " << hi.x << " / " << lo.y << " " << hi.y;
        EXPECT_NEAR(lo.x - c.area.lo.x, c.area.hi.x - hi.x, e);
        EXPECT_NEAR(lo.y - c.area.lo.y, c.area.hi.y - hi.y, e);
    }
}

TEST(ViewFit, AMinimumDistanceHoldsTheCameraBackAndKeepsThePointsCentred) {
    std::vector<Vec3> points = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Quat rotation = Euler({0, 0, 0});
    ViewFit::Placement near = ViewFit::Fit(points, rotation, 50, 0.5f, {});
    ViewFit::Placement far = ViewFit::Fit(points, rotation, 50, 0.5f, {}, 0.3f, 40);
    EXPECT_LT(near.distance, 40);
    EXPECT_FLOAT_EQ(far.distance, 40);
    EXPECT_NEAR(far.position.x, 0, 1e-4f);
}

} // namespace
} // namespace ph
