// The herd framed on real phone, tablet and landscape screens: paintedherd
// renders the start of sampled scenes offscreen at each size (--window), and
// nothing but the background may show in the outer 2 % of the width between
// the top bar and the palette. (The content check frames every scene on these
// shapes analytically; this checks the pixels of the widest herds.)

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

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
constexpr float kTopBarUnits = 200;  // the top bar, down from the top
constexpr float kPaletteUnits = 190; // the palette's top, up from the bottom
// The camera's background, (0.19, 0.3, 0.47) in 8 bits.
constexpr int kBackground[3] = {48, 77, 120};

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
        const float unit = static_cast<float>(w) / 1080.0f;
        const int top = static_cast<int>(kTopBarUnits * unit) + 2;
        const int bottom = h - static_cast<int>(kPaletteUnits * unit) - 2;
        const int edge = static_cast<int>(0.02f * static_cast<float>(w));
        auto herd = [&](int x, int y) {
            const unsigned char* c = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
            int d = 0;
            for (int k = 0; k < 3; ++k) {
                d += std::abs(c[k] - kBackground[k]);
            }
            return d > 24;
        };
        int atEdges = 0, inside = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < w; ++x) {
                if (!herd(x, y)) {
                    continue;
                }
                if (x < edge || x >= w - edge) {
                    ++atEdges;
                } else {
                    ++inside;
                }
            }
        }
        stbi_image_free(pixels);
        EXPECT_EQ(atEdges, 0) << "herd pixels within 2 % of the left or right edge";
        // The herd is there, and large: not framed away to nothing.
        EXPECT_GT(inside, w * (bottom - top) / 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, FramingScreenshot,
                         ::testing::Values(Size{1170, 2532}, Size{1080, 2400}, Size{1536, 2048},
                                           Size{1920, 1080}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace ph::test
