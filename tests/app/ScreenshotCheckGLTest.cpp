// Whole-process checks of the windowed program: paintedherd renders screens
// offscreen and writes PNG screenshots whose pixels are checked here, so a
// broken renderer fails the build's tests.

#include "app/Launcher.h"
#include "app/SceneDump.h"
#include "colouring/Backdrop.h"
#include "colouring/ButtonX.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef PH_PAINTEDHERD_EXE
#define PH_PAINTEDHERD_EXE "paintedherd"
#endif
#ifndef PH_BACKEND_TEST_OUTPUT
#define PH_BACKEND_TEST_OUTPUT "backend_test_output"
#endif

namespace ph::test {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // (x, y) from the upper-left corner, as image files count.
    const unsigned char* At(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

struct ProgramRun {
    int status = -1;
    std::string output; // standard output
    std::string log;    // standard error
    Picture picture;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs paintedherd with the data directory `dir`/data and writes the screenshot
// to `dir`, and a copy to the build's backend_test_output/<name>.png for people
// to look at.
ProgramRun Paintedherd(const TempDir& dir, const std::string& name, const std::string& arguments) {
    std::string png = dir / (name + ".png");
    std::filesystem::remove(png);
    std::string command = std::string("'") + PH_PAINTEDHERD_EXE + "' --data-dir '" +
                          (dir / "data") + "' --screenshot '" + png + "' " + arguments + " > '" +
                          (dir / "out") + "' 2> '" + (dir / "err") + "'";
    ProgramRun run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = ReadFile(dir / "out");
    run.log = ReadFile(dir / "err");
    std::filesystem::create_directories(PH_BACKEND_TEST_OUTPUT);
    std::error_code ec;
    std::filesystem::copy_file(png, std::string(PH_BACKEND_TEST_OUTPUT) + "/" + name + ".png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    int channels = 0;
    unsigned char* pixels =
        stbi_load(png.c_str(), &run.picture.width, &run.picture.height, &channels, 3);
    if (pixels) {
        run.picture.rgb.assign(pixels, pixels + run.picture.width * run.picture.height * 3);
        stbi_image_free(pixels);
    }
    return run;
}

// Pixels of a box (upper-left origin) for which `test` holds.
template <class Test> int Count(const Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const unsigned char* c = p.At(x, y);
            n += test(c[0], c[1], c[2]) ? 1 : 0;
        }
    }
    return n;
}

TEST(ScreenshotCheck, DatabaseConsoleShowsItsButtonsAndTheChineseRowItFound) {
    TempDir dir;
    ProgramRun run = Paintedherd(dir, "DBTest",
                                 "--screen DBTest --frames 8 --press CreateTable "
                                 "--press InsertData --press UpdateData --press FindData");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.output.find("name:已更新"), std::string::npos) << run.output;
    ASSERT_EQ(run.picture.width, 540);
    ASSERT_EQ(run.picture.height, 960);
    // Eight full-width buttons down from the top in the console's blue…
    auto blue = [](int r, int g, int b) { return b > r + 40 && b > g + 20 && b > 90; };
    int buttons = Count(run.picture, 0, 0, 540, 260, blue);
    EXPECT_GT(buttons, 540 * 150);
    // …with light captions on them, then light label text below, then nothing.
    auto light = [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; };
    EXPECT_GT(Count(run.picture, 0, 0, 540, 260, light), 500);
    EXPECT_GT(Count(run.picture, 0, 245, 270, 320, light), 150);
    EXPECT_EQ(Count(run.picture, 0, 400, 540, 960, light), 0);
}

// [SECTION] Colouring screen: before painting and after autoplay

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // pixels, upper-left origin, x1 and y1 outside
};

// Where a colouring screen puts its model and its progress bar on a 540 × 960
// screen, and its palette, read from the screen itself (headless).
struct SceneLayout {
    Box model;
    Box progressTrack;
    Color progressFill;
    std::vector<Color> palette;
    Color background;
    std::vector<Color> setting; // the ground's colours, lit like the model
};

SceneLayout MeasureScene(const std::string& screen) {
    GameHarness h;
    Launcher::PrepareFirstScreen(screen);
    h.engine.screenSize = Vec2(540, 960);
    h.Open(screen);
    h.Step(2);
    SceneLayout layout;
    Vec2 lo(0), hi(0);
    if (!SceneDump::ModelOnScreen(h.engine, lo, hi)) {
        ADD_FAILURE() << screen << " shows no white model through a main camera";
        return layout;
    }
    auto toBox = [](Vec2 lo, Vec2 hi) {
        Box box;
        box.x0 = std::clamp(static_cast<int>(std::floor(lo.x)), 0, 540);
        box.x1 = std::clamp(static_cast<int>(std::ceil(hi.x)), 0, 540);
        box.y0 = std::clamp(960 - static_cast<int>(std::ceil(hi.y)), 0, 960);
        box.y1 = std::clamp(960 - static_cast<int>(std::floor(lo.y)), 0, 960);
        return box;
    };
    layout.model = toBox(lo, hi);
    Slider* progress = h.engine.FindByTag("ProgressBar")->Get<Slider>();
    SceneObject* fill = progress ? progress->fillRect.get() : nullptr;
    EXPECT_TRUE(fill && fill->parent());
    if (fill && fill->parent()) {
        Vec3 corners[4];
        fill->parent()->Get<UiRect>()->GetWorldCorners(corners);
        // Inside the track, clear of its rounded ends.
        Vec2 a(corners[0]), b(corners[2]);
        float inset = (b.y - a.y) * 0.5f;
        layout.progressTrack = toBox(a + Vec2(inset, inset * 0.6f), b - Vec2(inset, inset * 0.6f));
        layout.progressFill = fill->Get<Image>()->color;
    }
    layout.palette = SceneDump::PaletteColours(h.engine);
    layout.background = Camera::Main(h.engine)->backgroundColor;
    layout.setting = Backdrop::SettingColours(h.engine);
    return layout;
}

bool IsBackground(const unsigned char* c, const Color& background) {
    return std::abs(c[0] - background.r * 255) < 12 && std::abs(c[1] - background.g * 255) < 12 &&
           std::abs(c[2] - background.b * 255) < 12;
}

bool IsNeutral(const unsigned char* c) {
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 24;
}

// A palette colour under the flat shading: the colour times a light factor.
bool IsShadeOf(const unsigned char* c, const Color& colour) {
    Vec3 p(c[0], c[1], c[2]);
    Vec3 q = Vec3(colour.r, colour.g, colour.b) * 255.0f;
    float k = glm::dot(p, q) / std::max(glm::dot(q, q), 1.0f);
    return k > 0.4f && k < 1.1f && glm::length(p - q * k) < 14.0f;
}

bool IsFill(const unsigned char* c, const Color& fill) {
    return std::abs(c[0] - fill.r * 255) < 20 && std::abs(c[1] - fill.g * 255) < 20 &&
           std::abs(c[2] - fill.b * 255) < 20;
}

struct ModelPixels {
    int model = 0;   // not the background
    int neutral = 0; // white and greys
    int palette = 0; // shades of palette colours (not neutral)
};

ModelPixels CountModel(const Picture& p, const SceneLayout& layout, const Color& background) {
    ModelPixels n;
    for (int y = layout.model.y0; y < layout.model.y1; ++y) {
        for (int x = layout.model.x0; x < layout.model.x1; ++x) {
            const unsigned char* c = p.At(x, y);
            if (IsBackground(c, background) ||
                std::any_of(layout.setting.begin(), layout.setting.end(),
                            [c](const Color& colour) { return IsShadeOf(c, colour); })) {
                continue;
            }
            ++n.model;
            if (IsNeutral(c)) {
                ++n.neutral;
            } else if (std::any_of(layout.palette.begin(), layout.palette.end(),
                                   [c](const Color& colour) { return IsShadeOf(c, colour); })) {
                ++n.palette;
            }
        }
    }
    return n;
}

TEST(ScreenshotCheck, ColouringSceneIsWhiteBeforePaintingAndInItsPaletteAfterAutoplay) {
    const std::string screen = "Scene1";
    SceneLayout layout = MeasureScene(screen);
    ASSERT_FALSE(layout.palette.empty());
    ASSERT_GT(layout.model.x1 - layout.model.x0, 50);
    ASSERT_GT(layout.progressTrack.x1 - layout.progressTrack.x0, 50);
    const Color background = layout.background;
    auto fillPixels = [&](const Picture& p) {
        const Box& t = layout.progressTrack;
        return Count(p, t.x0, t.y0, t.x1, t.y1, [&](int r, int g, int b) {
            const unsigned char c[3] = {static_cast<unsigned char>(r),
                                        static_cast<unsigned char>(g),
                                        static_cast<unsigned char>(b)};
            return IsFill(c, layout.progressFill);
        });
    };
    const Box& t = layout.progressTrack;
    const int trackArea = (t.x1 - t.x0) * (t.y1 - t.y0);

    TempDir dir;
    ProgramRun before = Paintedherd(dir, screen + "-before", "--screen " + screen + " --frames 30");
    ASSERT_EQ(before.status, 0) << before.log;
    ASSERT_EQ(before.picture.width, 540);
    ModelPixels white = CountModel(before.picture, layout, background);
    EXPECT_GT(white.model, 5000);
    EXPECT_GT(white.neutral, white.model * 95 / 100)
        << white.neutral << " of " << white.model << " model pixels white or grey";
    EXPECT_EQ(fillPixels(before.picture), 0) << "the progress bar starts empty";

    ProgramRun after = Paintedherd(dir, screen + "-after", "--screen " + screen + " --autoplay");
    ASSERT_EQ(after.status, 0) << after.log;
    EXPECT_NE(after.output.find("progress 100.00%"), std::string::npos) << after.output;
    ModelPixels painted = CountModel(after.picture, layout, background);
    EXPECT_GT(painted.palette, painted.model / 2)
        << painted.palette << " of " << painted.model << " model pixels in palette colours";
    EXPECT_GT(fillPixels(after.picture), trackArea * 95 / 100) << "the progress bar is full";
}

// [SECTION] Landscape: the whole width, more gallery columns, the palette at the side

// A landscape offscreen run: a replay of no touches recorded on a 1920 × 1080
// screen sets the drawable's size.
std::string Landscape(const TempDir& dir) {
    std::ofstream(dir / "landscape.txt") << "paintedherd-touches 1\nscreen 1920 1080\n";
    return " --replay '" + (dir / "landscape.txt") + "'";
}

TEST(ScreenshotCheck, ALandscapeWindowUsesItsWholeWidth) {
    auto black = [](int r, int g, int b) { return r < 16 && g < 16 && b < 16; };
    // Light: the bars and the palette's strip (white at 0.85 over the backdrop).
    auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    TempDir dir;
    ProgramRun scene =
        Paintedherd(dir, "Scene1-landscape", "--screen Scene1 --frames 30" + Landscape(dir));
    ASSERT_EQ(scene.status, 0) << scene.log;
    const Picture& s = scene.picture;
    ASSERT_EQ(s.width, 1920);
    ASSERT_EQ(s.height, 1080);
    // The palette runs down the right side (canvas 2560 × 1440: 0.75 px a
    // unit; the strip is 160 units from 30 units in from the right)…
    int strip = Count(s, 1920 - 135, 300, 1920 - 30, 1000, light);
    EXPECT_GT(strip, 105 * 700 / 3) << "a light palette strip at the right";
    // …and the bottom is the 3D view, across the width.
    EXPECT_LT(Count(s, 300, 990, 1500, 1070, light), 1200 * 80 / 20) << "no strip at the bottom";
    EXPECT_EQ(Count(s, 0, 200, 300, 1080, black), 0) << "no bars at the sides";

    // After the scene (two tables now: the guide's entry no longer covers the gallery).
    ProgramRun home = Paintedherd(dir, "Start-landscape", "--frames 30" + Landscape(dir));
    ASSERT_EQ(home.status, 0) << home.log;
    const Picture& h = home.picture;
    EXPECT_EQ(Count(h, 0, 0, 300, 1080, black) + Count(h, 1620, 0, 1920, 1080, black), 0)
        << "no bars at the sides";
    // Four columns of tiles across the width, centred (canvas 2560 wide: tiles
    // of 460 units 40 apart): each tile's picture below its
    // herd in the first row (each herd's own setting: anything but the light
    // page), and the light page beside the outer ones.
    auto tile = [&light](int r, int g, int b) { return !light(r, g, b); };
    for (int column = 0; column < 4; ++column) {
        int centre = static_cast<int>((300 + 230 + column * 500) * 0.75f);
        EXPECT_GT(Count(h, centre - 100, 515, centre + 100, 565, tile), 200 * 50 * 3 / 4)
            << "column " << column;
    }
    EXPECT_EQ(Count(h, 0, 300, 200, 600, tile) + Count(h, 1720, 300, 1920, 600, tile), 0)
        << "no fifth column";
}

TEST(ScreenshotCheck, AScreenThatCannotOpenExitsWithTwo) {
    TempDir dir;
    EXPECT_EQ(Paintedherd(dir, "NoSuchScreen", "--screen NoSuchScreen --frames 2").status, 2);
}

} // namespace
} // namespace ph::test
