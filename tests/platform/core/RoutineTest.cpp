// Frame routines, the time scale and injected frame durations.

#include "platform/core/CoreTestSupport.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// The routines note their progress in events, which shows which waits have ended after a given
// number of frames. StartRoutine runs a routine up to its first wait, and the engine resumes it
// during later steps. A routine leaves the engine's count when it finishes or throws, when its
// owner is destroyed or when its screen is replaced. The last test uses no routine and checks the
// clock values that the waits depend on.
class Waiter : public Behaviour {
    PH_COMPONENT(Waiter)
public:
    std::vector<std::string> events;
    Routine Game(float s) {
        events.push_back("game-begin");
        co_await WaitSeconds(s);
        events.push_back("game-end");
    }
    Routine Real(float s) {
        co_await WaitRealSeconds(s);
        events.push_back("real-end");
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            events.push_back("frame");
        }
    }
    Routine Fails() {
        co_await NextFrame();
        throw std::runtime_error("routine broke");
    }
};

class RoutinesTest : public ::testing::Test {
protected:
    Waiter* MakeWaiter() {
        SceneObject* o = h.engine.CreateObject("W");
        return o->Add<Waiter>();
    }
    Harness h;
};

TEST_F(RoutinesTest, GameTimeWaitFollowsTimeScaleRealTimeDoesNot) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Game(0.5f));
    w->StartRoutine(w->Real(0.5f));
    EXPECT_EQ(w->events, (std::vector<std::string>{"game-begin"})); // ran to its first wait
    h.engine.time.timeScale = 0;
    // Ten frames pass 1 s of real time, enough for the 0.5 s real wait, but no game time at scale
    // 0.
    h.Step(10, 0.1f);
    EXPECT_EQ(w->events, (std::vector<std::string>{"game-begin", "real-end"}));
    h.engine.time.timeScale = 1;
    h.Step(4, 0.1f);
    EXPECT_EQ(w->events.size(), 2u); // 0.4 s of game time: not yet
    // The fifth frame at scale 1 brings the game time waited to 0.5 s.
    h.Step(1, 0.1f);
    EXPECT_EQ(w->events.back(), "game-end");
    EXPECT_EQ(h.engine.routineCount(), 0u);
}

TEST_F(RoutinesTest, NextFrameResumesOncePerFrame) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Frames());
    h.Step();
    EXPECT_EQ(w->events.size(), 1u);
    // Five more frames add just two events, because the loop ends after its third wait.
    h.Step(5);
    EXPECT_EQ(w->events.size(), 3u);
}

TEST_F(RoutinesTest, RoutinesEndWithTheirOwnerAndTheirScreen) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Game(100));
    EXPECT_EQ(h.engine.routineCount(), 1u);
    h.engine.Destroy(&w->object());
    // Destroy takes effect at the end of a frame, so the count is read after one.
    h.Step();
    EXPECT_EQ(h.engine.routineCount(), 0u);

    h.OpenFixture("Empty", R"({"objects": []})");
    Waiter* onScreen = h.engine.CreateObject("W2")->Add<Waiter>();
    onScreen->StartRoutine(onScreen->Game(100));
    // Naming the screen that is already open still replaces it. W2 was created on the earlier
    // opening, so it goes, and its routine with it.
    h.engine.LoadScreen("Empty");
    h.Step();
    EXPECT_EQ(h.engine.routineCount(), 0u);
}

TEST_F(RoutinesTest, AThrowingRoutineIsLoggedAndEnds) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->Fails());
    // The first wait has to end before the routine can throw; the error is logged instead of
    // leaving Step.
    h.Step(2);
    EXPECT_TRUE(h.Logged("Waiter on 'W': routine failed: routine broke"));
    EXPECT_EQ(h.engine.routineCount(), 0u);
}

TEST_F(RoutinesTest, InjectedFrameDurationsDriveTime) {
    h.engine.time.timeScale = 0.5f;
    h.Step(4, 0.25f);
    // Values of the last frame alone: 0.25 s real at scale 0.5 gives 0.125 s of game time. The
    // totals below cover four such frames, 4 * 0.125 = 0.5 and 4 * 0.25 = 1.0.
    EXPECT_FLOAT_EQ(h.engine.time.gameSeconds, 0.125f);
    EXPECT_FLOAT_EQ(h.engine.time.realSeconds, 0.25f);
    EXPECT_DOUBLE_EQ(h.engine.time.gameSecondsSinceStart, 0.5);
    EXPECT_DOUBLE_EQ(h.engine.time.realSecondsSinceStart, 1.0);
    EXPECT_EQ(h.engine.time.frameCount, 4);
}

} // namespace
} // namespace ph::test
