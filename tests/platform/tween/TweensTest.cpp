// Position animations in game time: easing, completion, overriding.

#include "platform/tween/Tweens.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Checks the easing curves as plain functions, then runs position animations frame by frame
// through a harness engine. The fixture builds its members in order: the engine, an object in it,
// then that engine's Tweens, which the tests start with MovePosition and advance with Step.
// Completion callbacks count into captured locals, so a test sees both whether one ran and how
// often.
TEST(EaseTest, CurvesAtTheirKnownPoints) {
    struct Case {
        Ease ease;
        float t, value;
    } cases[] = {
        {Ease::SineOut, 0, 0}, {Ease::SineOut, 0.5f, 0.70710678f},
        {Ease::SineOut, 1, 1}, {Ease::CubicIn, 0.5f, 0.125f},
        {Ease::CubicIn, 1, 1}, {Ease::Linear, 0.25f, 0.25f},
        {Ease::CubicIn, 2, 1}, {Ease::SineOut, -1, 0},
    };
    // Input outside 0 to 1 is held at the nearer end: CubicIn at 2 gives 1, where the bare cube
    // would give 8.
    for (const Case& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-6f) << EaseName(c.ease) << " at " << c.t;
    }
    EXPECT_EQ(EaseFromName("CubicIn"), Ease::CubicIn);
    EXPECT_FALSE(EaseFromName("Bounce").has_value());
}

class TweensTest : public ::testing::Test {
protected:
    Harness h;
    SceneObject* o = h.engine.CreateObject("Coin");
    Tweens& tweens = Tweens::Of(h.engine);
};

TEST_F(TweensTest, MovesAlongTheCurveAndEndsExactlyWithOneCompletion) {
    o->transform.SetPosition({10, 0, 0});
    int done = 0;
    tweens.MovePosition(*o, {20, 0, 0}, 0.5f, Ease::CubicIn, [&done] { ++done; });
    h.Step(15, 1.0f / 60); // t = 0.5
    EXPECT_NEAR(o->transform.position().x, 10 + 10 * 0.125f, 1e-3f);
    h.Step(15, 1.0f / 60);
    // Compared exactly, so the last frame must store the target itself and not a sum with rounding
    // errors.
    EXPECT_EQ(o->transform.position(), Vec3(20, 0, 0));
    EXPECT_EQ(done, 1);
    h.Step(5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tweens.IsMoving(*o));
}

TEST_F(TweensTest, ALaterAnimationOfTheSameObjectOverridesTheRunningOne) {
    int first = 0, second = 0;
    tweens.MovePosition(*o, {100, 0, 0}, 1.0f, Ease::Linear, [&first] { ++first; });
    h.Step(6);
    tweens.MovePosition(*o, {0, 50, 0}, 0.1f, Ease::Linear, [&second] { ++second; });
    h.Step(90);
    EXPECT_EQ(o->transform.position(), Vec3(0, 50, 0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(TweensTest, StandsStillAtTimeScaleZeroAndEndsSilentlyWithItsObject) {
    int done = 0;
    tweens.MovePosition(*o, {1, 1, 1}, 0.2f, Ease::SineOut, [&done] { ++done; });
    h.engine.time.timeScale = 0;
    h.Step(60);
    EXPECT_EQ(o->transform.position(), Vec3(0));
    h.engine.time.timeScale = 1;
    h.engine.Destroy(o);
    // The animation was unfinished when its object went, so these frames would run the callback if
    // it lived on.
    h.Step(30);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(tweens.runningCount(), 0u);
}

} // namespace
} // namespace ph::test
