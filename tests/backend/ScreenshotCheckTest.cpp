// Whole-process checks of the windowed program: paintedherd renders screens
// offscreen and writes PNG screenshots whose pixels are checked here, so a
// broken renderer fails the build's tests.

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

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

TEST(ScreenshotCheck, AScreenThatCannotOpenExitsWithTwo) {
    TempDir dir;
    EXPECT_EQ(Paintedherd(dir, "NoSuchScreen", "--screen NoSuchScreen --frames 2").status, 2);
}

} // namespace
} // namespace ph::test
