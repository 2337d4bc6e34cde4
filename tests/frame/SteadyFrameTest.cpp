// Steady frames allocate nothing: once a screen has started and settled, a
// headless frame makes no heap allocation. (This program replaces the global
// operator new with a counting one, see support/CountingAllocator.h.)

#include "colouring/GameManager.h"
#include "database/GameDatabase.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "support/CountingAllocator.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ph::test {
namespace {

// Allocations made by `frames` frames; with PH_TRACE_ALLOCATIONS set, the call
// stacks of those of the first frame that allocates are written out.
std::size_t AllocationsOver(Harness& h, int frames) {
    bool trace = std::getenv("PH_TRACE_ALLOCATIONS") != nullptr;
    std::size_t total = 0;
    for (int i = 0; i < frames; ++i) {
        CountingAllocator::Reset();
        CountingAllocator::Trace(trace);
        h.Step();
        CountingAllocator::Trace(false);
        std::size_t made = CountingAllocator::Count();
        trace = trace && made == 0;
        total += made;
    }
    return total;
}

class SteadyFrameTest : public ::testing::Test {
protected:
    void SetUp() override { KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3); }
    GameHarness h;
};

TEST_F(SteadyFrameTest, TheLargeSceneAtRest) {
    GameDatabase::PrepareScene("Scene6");
    h.Open("Scene6");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

TEST_F(SteadyFrameTest, TheHomeScreenAtRest) {
    h.Open("Start");
    h.Step(120);
    EXPECT_EQ(AllocationsOver(h, 30), 0u);
}

} // namespace
} // namespace ph::test
