// The palette an imported model gets from its colours: colours that look the
// same become one, none stays the white of an unpainted part or the selection
// grey, at most 20 are left, and the player is told what was done.

#include "colouring/PaletteRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ph::palette {
namespace {

// Puts the lines into one text, a line break after each, so that one find() can look for a phrase
// in whichever line holds it, and a failure prints them all.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

TEST(PaletteRulesTest, ImportedLinearColoursAreShownAsAViewerShowsThem) {
    // A bull's body, linear 6/255, is shown as about 42/255 (not 6).
    Color shown = DisplayFromLinear({6 / 255.0f, 6 / 255.0f, 6 / 255.0f, 1});
    // Agrees with the sRGB curve: 6/255 is 0.0235, and 1.055 * 0.0235^(1/2.4) - 0.055 gives 0.166,
    // which times 255 is 42.4.
    EXPECT_NEAR(shown.r * 255, 42.4, 0.1);
    // 0.002 lies on the straight foot of the sRGB curve (below 0.0031) and the larger values on
    // its power part, so the round trip covers both, and the two ends as well.
    for (float v : {0.0f, 0.002f, 0.2f, 0.5f, 1.0f}) {
        EXPECT_NEAR(LinearFromDisplay(DisplayFromLinear({v, v, v, 1})).g, v, 1e-5f) << v;
    }
}

TEST(PaletteRulesTest, MakePaletteMergesMovesAndSaysSo) {
    const Color red{0.8f, 0.1f, 0.1f, 1}, blue{0.1f, 0.2f, 0.8f, 1};
    struct Case {
        const char* name;
        std::vector<Source> sources;
        // Entry i is the palette index that source i ends up with: {0, 0, 1} puts the first two
        // sources on colour 0 and the third on colour 1.
        std::vector<std::size_t> colourOf;
        std::vector<std::string> names;
        std::string note; // a line of the notes holds this
    } cases[] = {
        {"two materials of one colour",
         {{"Grey", {0.8f, 0.8f, 0.8f, 1}, 1},
          {"Grey.001", {0.8f, 0.8f, 0.8f, 1}, 1},
          {"Red", red, 1}},
         {0, 0, 1},
         {"Grey", "Red"},
         "'Grey' and 'Grey.001' looked the same, so they are one colour: 'Grey'."},
        {"within 3 of each other, a chain",
         {{"A", {0.60f, 0.30f, 0.20f, 1}, 1},
          {"B", {0.61f, 0.31f, 0.20f, 1}, 1},
          {"C", {0.62f, 0.32f, 0.21f, 1}, 1},
          {"Blue", blue, 1}},
         {0, 0, 0, 1},
         {"A", "Blue"},
         "'A', 'B' and 'C' looked the same"},
        {"exactly the selection grey",
         {{"Stone", Color::Grey(), 1}, {"Red", red, 1}},
         {0, 1},
         {"Stone", "Red"},
         "'Stone' is a little lighter than in the model, so it is not taken for the selection "
         "grey."},
        {"white",
         {{"Wool", Color::White(), 1}, {"Red", red, 1}},
         {0, 1},
         {"Wool", "Red"},
         "'Wool' is a little darker than in the model, so it is not taken for unpainted white."},
        {"one name for two colours",
         {{"Paint", red, 1}, {"Paint", blue, 1}},
         {0, 1},
         {"Paint", "Paint 2"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan = MakePalette(c.sources);
        EXPECT_EQ(plan.colourOf, c.colourOf);
        std::vector<std::string> names;
        for (const PaletteEntry& e : plan.colours) {
            names.push_back(e.name);
            // Both tests are needed: ColorMatch is what tells a slot's state from its colour,
            // while the CIEDE2000 distance keeps an entry from merely looking like white or the
            // selection grey.
            for (Color state : {Color::White(), Color::Grey()}) {
                EXPECT_FALSE(ColorMatch(e.color, state)) << e.name;
                EXPECT_GE(DeltaE2000(LabOf(e.color), LabOf(state)), kSameColourDeltaE) << e.name;
            }
        }
        EXPECT_EQ(names, c.names);
        EXPECT_NE(Joined(plan.notes).find(c.note), std::string::npos) << Joined(plan.notes);
    }
}

TEST(PaletteRulesTest, MoreThanTwentyColoursAreMergedByNearestPairs) {
    std::vector<Source> sources;
    // The channels follow one cosine a third of a turn apart. 0.5 + 0.4 * cos stays within 0.1 to
    // 0.9, so the hues keep clear of white.
    for (int i = 0; i < 24; ++i) { // around the hue circle, two of them close together
        float h = static_cast<float>(i) / 24.0f;
        Color c{0.5f + 0.4f * std::cos(6.2832f * h), 0.5f + 0.4f * std::cos(6.2832f * (h - 0.333f)),
                0.5f + 0.4f * std::cos(6.2832f * (h - 0.667f)), 1};
        sources.push_back({"Colour" + std::to_string(i), c, 1});
    }
    // This is source 24, with red at 0.87 where source 0 has 0.9, and the same green and blue. The
    // temporary is filled before push_back can move the storage that sources[0] lies in.
    sources.push_back(
        {"NearColour0",
         {sources[0].display.r - 0.03f, sources[0].display.g, sources[0].display.b, 1},
         1});
    Plan plan = MakePalette(sources);
    // 25 sources must come down to exactly 20: merging has to stop at the limit, not run on below
    // it.
    ASSERT_EQ(plan.colours.size(), 20u) << Joined(plan.notes);
    EXPECT_EQ(plan.colourOf[24], plan.colourOf[0]) << "the nearest pair went first";
    EXPECT_NE(Joined(plan.notes).find("to keep the palette at 20 colours"), std::string::npos);
}

} // namespace
} // namespace ph::palette
