// Labels pinned to scene points, drawn over the 3D pass: centred on their
// point's image, at their size in pixels, with their halo; none behind the camera.

#include "GlFixture.h"

#include "platform/3d/Camera.h"
#include "platform/3d/WorldLabels.h"

namespace ph::test {
namespace {

class WorldLabelTest : public GlTest {
protected:
    WorldLabelTest() {
        SceneObject* camera = harness.engine.CreateObject("Camera");
        camera->Add<Camera>()->backgroundColor = Color::Black();
        labels = harness.engine.CreateObject("Labels")->Add<WorldLabels>();
    }
    void Label(Vec3 at, float pixels, Color colour) {
        labels->labels.push_back(
            WorldLabel{at, std::string(1, '8'), pixels, colour, Color::Clear()});
    }
    // The box round the pixels that differ from black.
    void Ink(int& x0, int& y0, int& x1, int& y1) {
        x0 = y0 = 1 << 20;
        x1 = y1 = -1;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!Near(At(x, y), 0, 0, 0, 40)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
    }

    WorldLabels* labels = nullptr;
};

TEST_F(WorldLabelTest, ALabelIsCentredOnItsPointAtItsSize) {
    Label({0, 0, 5}, 40, Color::White());
    Draw();
    EXPECT_EQ(renderer->labels().labelsDrawn(), 1u);
    int x0, y0, x1, y1;
    Ink(x0, y0, x1, y1);
    // The digit: about 0.72 of 40 pixels high and half as wide, round (100, 200).
    EXPECT_NEAR((x0 + x1) / 2.0, 100, 3);
    EXPECT_NEAR((y0 + y1) / 2.0, 200, 3);
    EXPECT_NEAR(y1 - y0, 29, 5);
    EXPECT_GT(x1 - x0, 12);
    EXPECT_LT(x1 - x0, 28);

    // Twice the size in pixels at any distance; right of the middle when the
    // point is; a halo widens the ink.
    labels->labels[0].fontPixels = 80;
    labels->labels[0].position = Vec3(2, 0, 20);
    Draw();
    int bx0, by0, bx1, by1;
    Ink(bx0, by0, bx1, by1);
    EXPECT_NEAR(by1 - by0, 2 * (y1 - y0), 6);
    EXPECT_GT((bx0 + bx1) / 2.0, 110);
    labels->labels[0].fontPixels = 40;
    labels->labels[0].position = Vec3(0, 0, 5);
    labels->labels[0].halo = Color{0, 0, 1, 1};
    Draw();
    int hx0, hy0, hx1, hy1;
    Ink(hx0, hy0, hx1, hy1);
    EXPECT_LT(hx0, x0);
    EXPECT_GT(hy1, y1);
    int blue = 0;
    for (int y = hy0; y <= hy1; ++y) {
        for (int x = hx0; x <= hx1; ++x) {
            blue += At(x, y).b > 150 && At(x, y).r < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 20);
}

TEST_F(WorldLabelTest, ALabelBehindTheCameraOrOfAnInactiveObjectIsNotDrawn) {
    Label({0, 0, -5}, 40, Color::White());
    Draw();
    EXPECT_EQ(renderer->labels().labelsDrawn(), 0u);
    EXPECT_EQ(CountDifferent(0, 0, kWidth, kHeight, Rgba{0, 0, 0, 255}), 0);
    labels->labels[0].position = Vec3(0, 0, 5);
    labels->object().Deactivate();
    Draw();
    EXPECT_EQ(renderer->labels().labelsDrawn(), 0u);
}

} // namespace
} // namespace ph::test
