// The colouring screen's camera driven by the desktop stand-ins for touches:
// the window's input feed and the game's camera behaviour together.

#include "backend/sdl/GestureEmulator.h"
#include "backend/sdl/InputFeed.h"
#include "backend/sdl/SdlEvents.h"
#include "platform/3d/Camera.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

using test::MouseButton;
using test::MouseMotion;
using test::Wheel;

// The colouring screen's camera, driven by the desktop stand-ins for touches.
TEST(InputFeedCameraTest, MouseDragTurnsWheelZoomsAndRightDragPansTheColouringCamera) {
    test::GameHarness h;
    h.engine.screenSize = Vec2(540, 960);
    h.Open("Scene1");
    InputFeed feed(h.engine.input);
    feed.SetViewport(540, 960, 540, 960);
    auto frame = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            feed.Tick();
            h.Step();
        }
    };
    frame();
    Camera* camera = Camera::Main(h.engine);
    ASSERT_TRUE(camera);
    Transform& view = camera->object().transform;

    // Left drag over the scene: the view turns about the model.
    Quat turned = view.rotation();
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 270, 480));
    frame();
    for (int x = 280; x <= 340; x += 10) {
        feed.Handle(MouseMotion(x, 480));
        frame();
    }
    feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 340, 480));
    frame(2);
    EXPECT_LT(std::abs(glm::dot(turned, view.rotation())), 0.99999f) << "the view turned";

    // Wheel away from the player: a pinch outwards narrows the field of view.
    float fov = camera->fieldOfView;
    feed.Handle(MouseMotion(270, 480));
    feed.Handle(Wheel(2));
    frame(GestureEmulator::kPinchFrames + 3);
    EXPECT_LT(camera->fieldOfView, fov - 1.0f);

    // Right drag: both fingers the same way, the camera moves.
    Vec3 before = view.position();
    feed.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 270, 480));
    frame();
    for (int y = 470; y >= 400; y -= 10) {
        feed.Handle(MouseMotion(270, y));
        frame();
    }
    feed.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 270, 400));
    frame(2);
    EXPECT_GT(glm::distance(before, view.position()), 0.1f);
}

} // namespace
} // namespace ph
