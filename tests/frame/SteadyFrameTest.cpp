// Steady frames allocate nothing: once a screen has started and settled, a
// headless frame makes no heap allocation. (This program replaces the global
// operator new with a counting one, see support/CountingAllocator.h.)

#include "app/Autoplay.h"
#include "colouring/GameManager.h"
#include "database/GameDatabase.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "support/CountingAllocator.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ph::test {
namespace {

// Allocations made by `frames` frames; with PH_TRACE_ALLOCATIONS set, the call
// stacks of those of the first frame that allocates are written out.
std::size_t AllocationsOver(Harness& h, int frames) {
    // Tracing is opt-in, and only the presence of the variable counts, not its value.
    bool trace = std::getenv("PH_TRACE_ALLOCATIONS") != nullptr;
    std::size_t total = 0;
    for (int i = 0; i < frames; ++i) {
        // The counter restarts for each frame, so that made belongs to this frame alone and can
        // decide whether tracing goes on.
        CountingAllocator::Reset();
        CountingAllocator::Trace(trace);
        h.Step();
        CountingAllocator::Trace(false);
        std::size_t made = CountingAllocator::Count();
        // Stays on through clean frames and goes off for good after the first that allocates. With
        // counts of 0, 2 and 1, the first two frames are traced, the third is not, and the total
        // is 3.
        trace = trace && made == 0;
        total += made;
    }
    return total;
}

class SteadyFrameTest : public ::testing::Test {
protected:
    // Stage 3 means the guide is over, so no overlay joins the screens measured here; the guide's
    // own test undoes this.
    void SetUp() override { KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3); }
    GameHarness h;
};

TEST_F(SteadyFrameTest, TheLargeSceneAtRest) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheLargeSceneWithAColourSelected) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    // One frame runs before the palette is looked up and its first button clicked; the 30 after
    // the click let the selection settle before counting starts.
    h.Step();
    std::vector<SceneObject*> palette = h.engine.FindAllByTag("ColorButton");
    ASSERT_FALSE(palette.empty());
    palette.front()->Get<Button>()->Click();
    h.Step(30);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheLargeSceneTurnedByADrag) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    h.Step(30);
    Vec2 at(540, 1100);
    h.engine.input.PressFinger(0, at);
    auto drag = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // The finger moves right for 20 frames, then left for 20, which keeps it near its
            // start. A drag of 30 frames goes 20 right and 10 left, a net 60: from x 540 to 600,
            // then from 600 to 660 in the second call, as the position carries over.
            at.x += (i / 20) % 2 ? -6.0f : 6.0f;
            h.engine.input.MoveFinger(0, at);
            h.Step();
        }
    };
    // A first drag outside the count absorbs whatever is allocated only when turning begins.
    drag(30);
    bool trace = std::getenv("PH_TRACE_ALLOCATIONS") != nullptr;
    // AllocationsOver only steps the harness and cannot move the finger between frames, so the
    // count is taken by hand, as one sum over the whole drag.
    CountingAllocator::Reset();
    CountingAllocator::Trace(trace);
    drag(30);
    CountingAllocator::Trace(false);
    EXPECT_EQ(CountingAllocator::Count(), 0u);
}

TEST_F(SteadyFrameTest, ACelebratingScene) {
    GameDatabase::PrepareScene("Scene1");
    h.Open("Scene1");
    Autoplay player(h.engine);
    // Ends when the player finishes or reports a failure; the cap of 20000 frames keeps a stalled
    // player from hanging the test, and the assertion below then fails.
    for (int frame = 0; frame < 20000 && !player.finished() && player.failure().empty(); ++frame) {
        player.BeforeFrame();
        h.Step();
    }
    ASSERT_TRUE(player.finished()) << player.failure();
    h.Step(60);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheHomeScreenAtRest) {
    h.Open("Start");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheFirstSceneShowingTheGuide) {
    KeyValueStore::DeleteAll(); // a fresh install: the guide is shown
    GameDatabase::PrepareScene("Scene1");
    h.Open("Scene1");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheDatabaseToolDrawingItsGui) {
    h.Open("DBTest");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, ACachedResourceIsFoundWithoutAnAllocation) {
    // As the renderer asks for every image's sprite each frame.
    auto sprite = BuiltInResources::Load<Sprite>("FinishSprite/Finish");
    ASSERT_NE(sprite, nullptr);
    // Built before the counter is reset, since making the string may itself allocate. The loop
    // thus covers lookups by literal and by existing string.
    std::string path = "CaptureSprite/Scene6";
    auto capture = BuiltInResources::Load<Sprite>(path);
    ASSERT_NE(capture, nullptr);
    bool same = true;
    CountingAllocator::Reset();
    for (int i = 0; i < 10; ++i) {
        // Results are folded into a flag, and the count is read before the expectations, so that
        // the test framework's own allocations cannot be counted.
        same = same && BuiltInResources::Load<Sprite>("FinishSprite/Finish") == sprite &&
               BuiltInResources::Load<Sprite>(path) == capture;
    }
    std::size_t made = CountingAllocator::Count();
    EXPECT_TRUE(same);
    EXPECT_EQ(made, 0u);
}

TEST_F(SteadyFrameTest, TheHomeScreenWhileATweenRuns) {
    h.Open("Start");
    h.Step(30);
    SceneObject& moved = h.engine.GetByTag("HomeScene");
    Tweens::Of(h.engine).MovePosition(moved, moved.transform.position() + Vec3(0, 400, 0), 5.0f,
                                      Ease::SineOut, [] {});
    h.Step(30);
    // Confirms the tween is still running after the settling frames; otherwise the count would
    // describe a screen at rest.
    ASSERT_TRUE(Tweens::Of(h.engine).IsMoving(moved));
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

} // namespace
} // namespace ph::test
