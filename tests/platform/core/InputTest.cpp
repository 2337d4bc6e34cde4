// Touch phases and movements built from raw finger reports.

#include "platform/core/Input.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

// Raw press, move and release reports are gathered between frames and become touch phases when
// BeginFrame is called, so each test reports first, begins a frame and then reads. GetTouch takes
// a position in the current list, not a finger id. A press and release that both fall between two
// frames must still be seen as a press.
TEST(InputTest, FingerPhasesAcrossFrames) {
    Input in;
    in.PressFinger(3, {10, 10});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_TRUE(in.primaryPressedThisFrame());
    EXPECT_EQ(in.primaryAction(), 1.0f);

    in.BeginFrame();
    // Without a new report a held finger stays listed, but its press counts for one frame.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(in.primaryPressedThisFrame());

    in.MoveFinger(3, {15, 7});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The movement since the last frame: (15, 7) - (10, 10) = (5, -3).
    EXPECT_EQ(in.GetTouch(0).deltaPosition, Vec2(5, -3));

    in.PressFinger(4, {100, 100}); // a second finger
    in.ReleaseFinger(3);
    in.BeginFrame();
    // The released finger is listed for one more frame, so that its Ended phase can be read.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);

    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 4);
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));
}

TEST(InputTest, ATapBetweenTwoFramesStillBeginsAndEnds) {
    Input in;
    in.PressFinger(0, {1, 1});
    in.ReleaseFinger(0);
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.BeginFrame();
    // The release is held back a frame, since one touch cannot show Began and Ended together.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, MouseClickBetweenFramesCountsAsPressed) {
    Input in;
    in.SetMouse({5, 5}, true);
    in.SetMouse({5, 5}, false);
    in.BeginFrame();
    EXPECT_TRUE(in.primaryPressedThisFrame());
    EXPECT_EQ(in.pointerPosition(), Vec2(5, 5));
    in.BeginFrame();
    EXPECT_FALSE(in.primaryPressedThisFrame());
    EXPECT_EQ(in.primaryAction(), 0.0f);
}

} // namespace
} // namespace ph
