// The herd framed on real phone, tablet and landscape screens: paintedherd
// renders the start of sampled scenes offscreen at each size (--window), and
// nothing of the (white) herd may show in the outer 2 % of the width between
// the top bar and the palette. (The content check frames every scene on these
// shapes analytically; this checks the pixels of the widest herds.)

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

struct Size {
    int width, height;
};

// The scenes whose herds are widest for their height, and the guide's.
const char* const kSampled[] = {"Scene2", "Scene9", "Scene18", "Scene33"};
// The screen data's layout, in canvas units of a 1080-wide screen.
constexpr float kTopBarUnits = 200;      // the top bar, down from the top
constexpr float kPaletteUnits = 190;     // the palette's inner edge, from the screen's edge
constexpr float kWideButtonsUnits = 150; // landscape: the view's buttons' top, up from the bottom
// The herd starts white: lit, it is a grey (channels within a few levels of
// each other) and not dark, where every scene's setting (its ground and
// background) is a colour.
bool IsHerd(const unsigned char* c) {
    const int high = std::max({c[0], c[1], c[2]});
    const int low = std::min({c[0], c[1], c[2]});
    return high - low <= 10 && high >= 90;
}

class FramingScreenshot : public ::testing::TestWithParam<Size> {};

TEST_P(FramingScreenshot, NothingOfTheHerdInTheOuterTwoPercent) {
    const Size size = GetParam();
    const std::string shape = std::to_string(size.width) + "x" + std::to_string(size.height);
    for (const char* scene : kSampled) {
        SCOPED_TRACE(std::string(scene) + " at " + shape);
        TempDir dir;
        const std::string png = dir / "shot.png";
        const std::string command = std::string("'") + PH_PAINTEDHERD_EXE + "' --data-dir '" +
                                    (dir / "data") + "' --screen " + scene +
                                    " --frames 3 --window " + shape + " --screenshot '" + png +
                                    "' > /dev/null 2> '" + (dir / "err") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::filesystem::create_directories(PH_BACKEND_TEST_OUTPUT);
        std::error_code ec;
        std::filesystem::copy_file(
            png, std::string(PH_BACKEND_TEST_OUTPUT) + "/framing-" + scene + "-" + shape + ".png",
            std::filesystem::copy_options::overwrite_existing, ec);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, size.width);
        ASSERT_EQ(h, size.height);
        // Up to 3:4 the interface is 1080 units wide with the palette along the
        // bottom; wider, 1440 units high with the palette down the right side
        // (and the view's buttons in the lower left corner).
        const bool wide = w * 4 > h * 3;
        const float unit = wide ? static_cast<float>(h) / 1440.0f : static_cast<float>(w) / 1080.0f;
        const int top = static_cast<int>(kTopBarUnits * unit) + 2;
        const int bottom =
            h - static_cast<int>((wide ? kWideButtonsUnits : kPaletteUnits) * unit) - 2;
        const int right = wide ? w - static_cast<int>(kPaletteUnits * unit) - 2 : w;
        const int edge = static_cast<int>(0.02f * static_cast<float>(w));
        auto herd = [&](int x, int y) {
            return IsHerd(pixels + (static_cast<std::size_t>(y) * w + x) * 3);
        };
        int atEdges = 0, inside = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < right; ++x) {
                if (!herd(x, y)) {
                    continue;
                }
                if (x < edge || x >= right - edge) {
                    ++atEdges;
                } else {
                    ++inside;
                }
            }
        }
        stbi_image_free(pixels);
        EXPECT_EQ(atEdges, 0)
            << "herd pixels within 2 % of the left or right edge (or of the side palette)";
        // The herd is there, and large: not framed away to nothing (a wide herd
        // on a tall phone fills the width and a few percent of the area).
        EXPECT_GT(inside, w * (bottom - top) / 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FramingScreenshot,
                         ::testing::Values(Size{1170, 2532}, Size{1080, 2400}, Size{1536, 2048},
                                           Size{1920, 1080}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The finished herd: the interface at its place around the framed herd, and
// gone after the view button, the herd alone on the screen until a tap.
TEST(FinishedViewScreenshot, TheViewButtonLeavesTheHerdAlone) {
    TempDir dir;
    auto run = [&](const std::string& name, const std::string& arguments) {
        const std::string png = dir / (name + ".png");
        const std::string command = std::string("'") + PH_PAINTEDHERD_EXE + "' --data-dir '" +
                                    (dir / "data") + "' --screen Scene1 --window 540x960 " +
                                    arguments + " --screenshot '" + png + "' > /dev/null 2> '" +
                                    (dir / "err") + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
        std::filesystem::create_directories(PH_BACKEND_TEST_OUTPUT);
        std::error_code ec;
        std::filesystem::copy_file(png, std::string(PH_BACKEND_TEST_OUTPUT) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return png;
    };
    // Light interface pixels (the bars and the card are near white) in rows y0..y1.
    auto lightRows = [](const std::string& png, int y0, int y1) {
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
        EXPECT_NE(pixels, nullptr);
        if (!pixels) {
            return -1;
        }
        int light = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* c = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
                light += c[0] > 200 && c[1] > 200 && c[2] > 200 ? 1 : 0;
            }
        }
        stbi_image_free(pixels);
        return light;
    };
    run("finished-autoplay", "--autoplay");
    const std::string framed = run("finished-framed", "--frames 60");
    const std::string alone = run("finished-alone", "--wait 1 --press ViewButton --frames 240");
    const int topBar = 60, cardTop = 960 - 520 * 540 / 1080, cardBottom = 960 - 240 * 540 / 1080;
    EXPECT_GT(lightRows(framed, 0, topBar), 540 * topBar / 2) << "the top bar is shown";
    EXPECT_GT(lightRows(framed, cardTop, cardBottom), 540 * (cardBottom - cardTop) / 3)
        << "the card is shown below the herd";
    EXPECT_EQ(lightRows(alone, 0, topBar), 0) << "no top bar";
    EXPECT_EQ(lightRows(alone, cardTop, cardBottom), 0) << "no card";
}

} // namespace
} // namespace ph::test
