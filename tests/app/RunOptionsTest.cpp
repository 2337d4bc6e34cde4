// The --window option: a drawable size in pixels, with its mistakes named.

#include "app/RunOptions.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

// Parses --window values from a table and checks either the size or the exact error text, then the
// option left out and the option without its value.
TEST(RunOptions, WindowTakesASizeInPixelsAndNamesABadOne) {
    struct Case {
        const char* value;
        int width, height; // 0 x 0: refused
    };
    // The limits belong to the range: 64x8192 passes, while 63 and 8193, one step outside, are
    // refused. The separator is a lower-case x with no spaces around it.
    const Case cases[] = {
        {"1170x2532", 1170, 2532}, {"1920x1080", 1920, 1080}, {"64x8192", 64, 8192},
        {"1170X2532", 0, 0},       {"1170x", 0, 0},           {"x2532", 0, 0},
        {"1170x2532x3", 0, 0},     {"63x100", 0, 0},          {"100x8193", 0, 0},
        {"-540x960", 0, 0},        {"540 x 960", 0, 0},       {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const char* argv[] = {"paintedherd", "--window", c.value};
        std::string error;
        std::optional<RunOptions> options = RunOptions::Parse(3, argv, error);
        // Zero can mark a refusal because no accepted width is below 64.
        if (c.width == 0) {
            ASSERT_FALSE(options);
            EXPECT_EQ(error, std::string("--window needs a size in pixels WIDTHxHEIGHT, each 64 to "
                                         "8192 (e.g. 1170x2532), not '") +
                                 c.value + "'");
        } else {
            ASSERT_TRUE(options) << error;
            EXPECT_EQ(options->windowWidth, c.width);
            EXPECT_EQ(options->windowHeight, c.height);
        }
    }
    const char* none[] = {"paintedherd"};
    std::string error;
    // Width 0 means that no size was asked for.
    EXPECT_EQ(RunOptions::Parse(1, none, error)->windowWidth, 0) << "the default size";
    const char* missing[] = {"paintedherd", "--window"};
    EXPECT_FALSE(RunOptions::Parse(2, missing, error));
    EXPECT_EQ(error, "--window needs a value");
}

} // namespace
} // namespace ph
