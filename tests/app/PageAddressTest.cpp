// The browser page's address gives only options that touch no file: anything
// else, however it is spelt, is refused naming the parameter.

#include "app/PageAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ph {
namespace {

// Hands option words to PageAddress::Parse as a command line and checks both outcomes: accepted
// words come back as arguments and environment pairs, refused ones give no result and an error.
// The program's name goes in front as argv[0], so each test lists only its options. The vector is
// taken by value, so the insertion leaves a test's own table unchanged.
std::optional<PageAddress> FromPage(std::vector<const char*> words, std::string& error) {
    words.insert(words.begin(), "paintedherd");
    return PageAddress::Parse(static_cast<int>(words.size()), words.data(), error);
}

TEST(PageAddressTest, OptionsThatTouchNoFileAreKept) {
    std::string error;
    auto page =
        FromPage({"--screen", "Scene3", "--frames", "30", "--autoplay", "--ads", "none", "--wait",
                  "2", "--press", "HomeButton", "--env", "PAINTEDHERD_FRAME_STATS=1"},
                 error);
    ASSERT_TRUE(page) << error;
    // The program's name stays first and the order is kept, while --env and its value are gone
    // from the arguments.
    EXPECT_EQ(page->arguments,
              (std::vector<std::string>{"paintedherd", "--screen", "Scene3", "--frames", "30",
                                        "--autoplay", "--ads", "none", "--wait", "2", "--press",
                                        "HomeButton"}));
    // The --env value is split at the equals sign: PAINTEDHERD_FRAME_STATS=1 becomes that name and
    // "1".
    EXPECT_EQ(page->environment,
              (std::vector<std::pair<std::string, std::string>>{{"PAINTEDHERD_FRAME_STATS", "1"}}));
    EXPECT_TRUE(FromPage({"--playthrough", "2"}, error)) << error;
}

TEST(PageAddressTest, AnythingElseIsRefusedNamingIt) {
    struct Case {
        std::vector<const char*> words;
        const char* named;
    };
    // Names are expected without their dashes, so -h gives 'h'. The first case starts with an
    // accepted option, which must not let the next one through. A variable accepted above is
    // refused when it has no equals sign, and a bare --env leaves nothing after "env.".
    const Case cases[] = {
        {{"--frames", "30", "--dump", "/data/Scene.db"}, "'dump'"},
        {{"--record", "/data/Scene.db"}, "'record'"},
        {{"--replay", "/data/Scene.db"}, "'replay'"},
        {{"--screenshot", "/data/Scene.db"}, "'screenshot'"},
        {{"--data-dir", "/assets"}, "'data-dir'"},
        {{"--assets", "/data"}, "'assets'"},
        {{"--headless"}, "'headless'"},
        {{"--help"}, "'help'"},
        {{"-h"}, "'h'"},
        {{"--no-such-option"}, "'no-such-option'"},
        // An option smuggled in as another's value.
        {{"--screen", "--dump", "/data/Scene.db"}, "'dump'"},
        {{"--env", "PAINTEDHERD_DATA_DIR=/assets"}, "'env.PAINTEDHERD_DATA_DIR'"},
        {{"--env", "PAINTEDHERD_FRAME_STATS"}, "'env.PAINTEDHERD_FRAME_STATS'"},
        {{"--env"}, "'env.'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // Fresh for each case, so a message from an earlier one cannot satisfy the search below.
        std::string error;
        EXPECT_FALSE(FromPage(c.words, error));
        EXPECT_NE(error.find(std::string("the page address cannot give ") + c.named),
                  std::string::npos)
            << error;
    }
}

} // namespace
} // namespace ph
