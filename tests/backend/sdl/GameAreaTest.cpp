// Taps and window points mapped into the game's area of the drawable, also
// when the area is offset in it.

#include "backend/sdl/GameArea.h"
#include "backend/sdl/InputFeed.h"
#include "platform/core/Input.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

TEST(GameAreaTest, WindowPointsAndTouchesLandInTheArea) {
    Input input;
    InputFeed feed(input);
    GameArea a{656, 608, 1080};                  // an area beside bars
    feed.SetViewport(960, 540, 1920, 1080, a.x); // a high-DPI window: 2 pixels a point
    EXPECT_EQ(feed.FromWindowPoint(480, 270), Vec2(960 - 656, 540));
    EXPECT_EQ(feed.FromWindowPoint(328, 0), Vec2(0, 1080)) << "the area's upper-left corner";
    EXPECT_EQ(feed.FromTouch(0.5f, 0.5f), Vec2(960 - 656, 540));
}

} // namespace
} // namespace ph
