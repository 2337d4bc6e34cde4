// The portrait game on a wide drawable: centred at full height, with bars at
// the sides, and taps mapped into the same area.

#include "backend/sdl/PortraitArea.h"
#include "backend/sdl/InputFeed.h"
#include "platform/core/Input.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

TEST(PortraitAreaTest, WiderThanNineBySixteenGetsBars) {
    struct Case {
        int width, height, x, areaWidth;
    } cases[] = {
        {1080, 1920, 0, 1080}, // exactly 9:16
        {540, 1200, 0, 540},   // narrower: all of it
        {1920, 1080, 656, 608},
        {1000, 1000, 218, 563},
    };
    for (const Case& c : cases) {
        PortraitArea a = PortraitArea::Of(c.width, c.height);
        EXPECT_EQ(a.x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(a.width, c.areaWidth) << c.width << " x " << c.height;
        EXPECT_EQ(a.height, c.height);
    }
}

TEST(PortraitAreaTest, WindowPointsAndTouchesLandInTheArea) {
    Input input;
    InputFeed feed(input);
    PortraitArea a = PortraitArea::Of(1920, 1080);
    feed.SetViewport(960, 540, 1920, 1080, a.x); // a high-DPI window: 2 pixels a point
    EXPECT_EQ(feed.FromWindowPoint(480, 270), Vec2(960 - 656, 540));
    EXPECT_EQ(feed.FromWindowPoint(328, 0), Vec2(0, 1080)) << "the area's upper-left corner";
    EXPECT_EQ(feed.FromTouch(0.5f, 0.5f), Vec2(960 - 656, 540));
}

} // namespace
} // namespace ph
