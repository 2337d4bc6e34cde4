// The coin fly: coins shown at the start point, scattered within 150 pixels,
// flown into the target and gone within 0.95 s; game time throughout.

#include "rewards/GetItemObject.h"
#include "platform/ui/UiGeometry.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Runs the coin animation on a small canvas and follows the coins as children of the
// GetItemObject's own object. Each test requests coins with GetItem, steps a known number of
// frames and looks at what Shown returns. The target is 80 pixels square, with its centre 100
// pixels right of and 100 below the canvas's upper left corner. "Later" has to stay behind "Coins"
// in the list, or the check that GetItem moves the coins to the end would hold without any move.
constexpr const char* kScreen = R"({
  "templates": [{"name": "Coin", "components": [
     {"type": "UiRect", "lowerLeftOffset": [-40, -40], "upperRightOffset": [40, 40]},
     {"type": "Image", "catchesPointer": false}]}],
  "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Target", "components": [
        {"type": "UiRect", "lowerLeftAnchor": [0, 1], "upperRightAnchor": [0, 1],
         "lowerLeftOffset": [60, -140], "upperRightOffset": [140, -60]}]},
     {"name": "Coins", "components": [
        {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]},
        {"type": "GetItemObject", "lastPostionTrans": {"ref": "Canvas/Target"},
         "itemObject": {"template": "Coin"}}]},
     {"name": "Later", "components": [{"type": "UiRect"}]}]}]})";

class GetItemObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed, set before any coin is requested, makes the scatter the same on each run.
        GetItemObject::SeedRandom(7);
        h.OpenFixture("Coins", kScreen);
        h.Step();
        coins = GetItemObject::Instance(h.engine);
        ASSERT_NE(coins, nullptr);
    }
    std::vector<SceneObject*> Shown() { return coins->object().children(); }

    GameHarness h;
    GetItemObject* coins = nullptr;
};

TEST_F(GetItemObjectTest, SixCoinsAppearScatterFlyIntoTheTargetAndVanish) {
    const Vec2 start(500, 300);
    coins->GetItem(6, start);
    EXPECT_EQ(coins->object().parent()->children().back(), &coins->object())
        << "drawn over its siblings";
    h.Step(9); // 0.15 s
    ASSERT_EQ(Shown().size(), 6u);
    float farthest = 0;
    // The samples fall at frames 9, 10 and 11, and the last Step ends at frame 12, 0.2 s.
    for (int frame = 0; frame < 3; ++frame) { // scatter only: the fly-in starts at 2r + 0.15
        for (SceneObject* c : Shown()) {
            farthest = std::max(farthest, glm::length(Vec2(c->transform.position()) - start));
        }
        h.Step();
    }
    EXPECT_LE(farthest, GetItemObject::kScatterRadius + 0.01f);
    // Rules out coins that never left the start point, which would satisfy the upper limit too.
    EXPECT_GT(farthest, 0.0f);
    // 9 + 3 + 45 = 57 frames, which is 0.95 s.
    h.Step(45); // 0.95 s since the request
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(h.engine.routineCount(), 0u);
}

TEST_F(GetItemObjectTest, ACoinReachesTheTargetBeforeItGoes) {
    SceneObject& target = *h.engine.FindByName("Target");
    Vec3 goal = ui::LocalToWorld(target) * Vec4(0, 0, 0, 1);
    coins->GetItem(1, Vec2(900, 1500));
    // The huge start value makes the test fail if no coin is ever shown.
    float nearest = 1e9f;
    // 600 steps of 1/600 s cover one second, longer than the 0.95 s a request lasts.
    for (int frame = 0; frame < 600; ++frame) {
        h.Step(1, 1.0f / 600); // fine steps: the fly-in ends fast
        for (SceneObject* c : Shown()) {
            nearest = std::min(nearest, glm::length(c->transform.position() - goal));
        }
    }
    // 40 pixels is half the target's side.
    EXPECT_LT(nearest, 40.0f);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GetItemObjectTest, NoCoinsForACountBelowOne) {
    coins->GetItem(0, Vec2(500, 300));
    coins->GetItem(-3, Vec2(500, 300));
    h.Step(10);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(h.engine.routineCount(), 0u);
}

TEST_F(GetItemObjectTest, AtTimeScaleZeroTheCoinsStandStill) {
    coins->GetItem(3, Vec2(500, 300));
    h.Step(12);
    ASSERT_EQ(Shown().size(), 3u);
    std::vector<Vec3> before;
    for (SceneObject* c : Shown()) {
        before.push_back(c->transform.position());
    }
    h.engine.time.timeScale = 0;
    // These 120 frames would be 2 s of game time at normal scale, more than enough for the coins
    // to finish and vanish.
    h.Step(120);
    ASSERT_EQ(Shown().size(), 3u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Exact equality is meant: with no game time passing, not even a rounding step may move a
        // coin.
        EXPECT_EQ(Shown()[i]->transform.position(), before[i]);
    }
}

} // namespace
} // namespace ph::test
