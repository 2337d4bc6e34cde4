// Mouse, touch and emulated two-finger gestures as the engine's input sees them.

#include "backend/sdl/InputFeed.h"
#include "backend/sdl/GestureEmulator.h"
#include "backend/sdl/SdlEvents.h"
#include "platform/3d/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiPointerEvents.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

using namespace ph::test;

// Feeds hand-made SDL mouse, key, wheel and finger events to an InputFeed and checks the touches
// that Input then reports. Events go in through Handle, and Frame makes their result visible, so
// each expectation reads the state of the last Frame. The fixture's window has 2 pixels a point,
// which shows up in every expected position that starts from window points. Frames without new
// events matter too: they carry a wheel pinch onward and clear fingers that have ended.
class InputFeedTest : public ::testing::Test {
protected:
    // A high-DPI window: 540 × 960 points, 1080 × 1920 pixels.
    InputFeedTest() { feed.SetViewport(540, 960, 1080, 1920); }
    // Tick comes before BeginFrame, so what the feed adds in its tick belongs to the frame about
    // to be read.
    void Frame() {
        feed.Tick();
        input.BeginFrame();
    }
    // Valid only while two touches are listed, in pixels; callers check touchCount first or know a
    // gesture is running.
    float Separation() const {
        return glm::distance(input.GetTouch(0).position, input.GetTouch(1).position);
    }

    // Declared before feed, which is constructed from it: members are built in this order and
    // destroyed in reverse.
    Input input;
    InputFeed feed{input};
};

TEST_F(InputFeedTest, LeftButtonIsFingerZeroInPixelsFromTheLowerLeft) {
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // Point (10, 20) is pixel (20, 40) from the top; y is flipped against the height, 1920 - 40 =
    // 1880.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(20, 1880));
    EXPECT_TRUE(input.primaryPressedThisFrame());
    // The mouse follows; the finger alone carries the press.
    EXPECT_EQ(input.mousePosition(), Vec2(20, 1880));
    EXPECT_FALSE(input.mouseHeld());

    feed.Handle(MouseMotion(15, 20));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 0));

    feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 15, 20));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.primaryReleasedThisFrame());
    // An ended touch stays listed for one frame, and this one drops it.
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputFeedClickTest, AMouseClickOnAButtonClicksItOnce) {
    test::Harness h;
    // The button's anchors stretch it over its whole parent, so the click in the middle is sure to
    // hit it.
    h.OpenFixture("Click", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Go", "components": [
          {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]},
          {"type": "Image"}, {"type": "Button"}]}]}]})");
    h.engine.screenSize = Vec2(540, 960);
    int clicks = 0;
    h.engine.FindByName("Go")->Get<Button>()->AddListener([&clicks] { ++clicks; });
    InputFeed feed(h.engine.input);
    // One pixel a point here, matching screenSize, so (270, 480) maps to itself: 960 - 480 = 480.
    feed.SetViewport(540, 960, 540, 960);
    h.Step();
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480));
    h.Step();
    EXPECT_TRUE(UiPointerEvents::Of(h.engine).IsPointerOverUI(0));
    feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 270, 480));
    // The second step leaves room for a click that comes a frame late, which would make the count
    // 2.
    h.Step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputFeedTest, TouchesKeepTheirIdsWhileDownAndSdlsMouseCopiesAreSkipped) {
    feed.Handle(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
    // SDL_TOUCH_MOUSEID marks a mouse event SDL made from a touch. This one lies on the first
    // finger, 0.25 × 540 = 135 and 0.75 × 960 = 720; let through, it would count as one more
    // touch.
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 135, 720, SDL_TOUCH_MOUSEID));
    feed.Handle(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(270, 480));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_FALSE(input.mouseHeld());

    // The first finger lifts; the second keeps id 1, a new one takes the free 0.
    feed.Handle(Finger(SDL_FINGERUP, 9001, 0.25f, 0.75f));
    feed.Handle(Finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f));
    // This frame reports the lifted finger's end, so id 0 is free before the next finger lands.
    Frame();
    feed.Handle(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // The index is not the id: the finger still down comes first with id 1, the newcomer second
    // with id 0.
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(540, 1440));
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(InputFeedTest, WheelIsAShortPinchAroundThePointer) {
    feed.Handle(MouseMotion(270, 480));
    feed.Handle(Wheel(1));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
    // The pointer at (270, 480) is pixel (540, 960), midway between the two fingers.
    EXPECT_EQ((input.GetTouch(0).position + input.GetTouch(1).position) * 0.5f, Vec2(540, 960));
    float start = Separation();

    float last = start;
    // One notch lasts kPinchFrames moving frames after the frame in which the fingers begin, and
    // the gap widens in each.
    for (int i = 0; i < GestureEmulator::kPinchFrames; ++i) {
        Frame();
        ASSERT_EQ(input.touchCount(), 2);
        EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
        EXPECT_GT(Separation(), last);
        last = Separation();
    }
    EXPECT_NEAR(last, start * GestureEmulator::kPinchStepFactor, 1e-3f);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(feed.gestures().pinching());

    // Two notches towards the player: the fingers close, over twice the frames.
    feed.Handle(Wheel(-2));
    Frame();
    start = Separation();
    for (int i = 0; i < 2 * GestureEmulator::kPinchFrames; ++i) {
        Frame();
        ASSERT_EQ(input.GetTouch(0).phase, TouchPhase::Moved) << i;
    }
    // Each notch divides the gap by the step factor, so two divide it by the factor squared.
    EXPECT_NEAR(Separation(),
                start / (GestureEmulator::kPinchStepFactor * GestureEmulator::kPinchStepFactor),
                1e-2f);

    // Turning the wheel back during a pinch starts a fresh one.
    Frame();
    // The frame before ends the pinch's fingers and this one clears them, so the next wheel turn
    // begins from no touches.
    Frame();
    feed.Handle(Wheel(1));
    Frame();
    Frame();
    feed.Handle(Wheel(-1));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // A pinch that merely changed direction would report Moved here.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(InputFeedTest, RightDragAndCtrlDragAreTwoFingerPans) {
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "ctrl + left" : "right");
        Uint8 button = ctrl ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        if (ctrl) {
            // The key goes down before the button, since the feed learns of ctrl from events and
            // the press decides between finger and pan.
            feed.Handle(Key(SDL_KEYDOWN, SDLK_LCTRL));
        }
        feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, button, 100, 100));
        Frame();
        ASSERT_EQ(input.touchCount(), 2);
        EXPECT_FALSE(input.mouseHeld());
        float separation = Separation();

        feed.Handle(MouseMotion(130, 80));
        feed.Handle(Wheel(1)); // no pinch during a pan
        Frame();
        ASSERT_EQ(input.touchCount(), 2);
        for (const Touch& t : input.touches()) {
            EXPECT_EQ(t.phase, TouchPhase::Moved);
            // The pointer moves (30, -20) points, window y running down; doubled and flipped, that
            // is (60, 40) pixels for both fingers, so their gap stays the same.
            EXPECT_EQ(t.deltaPosition, Vec2(60, 40));
        }
        EXPECT_FLOAT_EQ(Separation(), separation);

        feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, button, 130, 80));
        if (ctrl) {
            feed.Handle(Key(SDL_KEYUP, SDLK_LCTRL));
        }
        Frame();
        EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
        // Clears the ended pair, so the second pass of the loop starts with no touches.
        Frame();
        EXPECT_EQ(input.touchCount(), 0);
    }
}

TEST_F(InputFeedTest, ReleaseAllEndsEveryFingerAndGesture) {
    feed.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    Frame();
    // One real finger and the two of the right-button pan.
    ASSERT_EQ(input.touchCount(), 3);
    // Neither the finger nor the button gets an up event; this call alone must end all three
    // touches.
    feed.ReleaseAll();
    Frame();
    for (const Touch& t : input.touches()) {
        EXPECT_EQ(t.phase, TouchPhase::Ended);
    }
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    // Ids start from 0 again.
    feed.Handle(Finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
}

} // namespace
} // namespace ph
