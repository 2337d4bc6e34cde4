// The guide mask's set-up check and its touch filter.

#include "guide/GuideController.h"
#include "devtools/ClickCounter.h"
#include "platform/ui/Button.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Builds a canvas with a counting button, Under, and a later sibling, Mask, stretched over the
// whole canvas. The argument is spliced in after Mask's UiRect, inside its component list, so it
// must start with a comma.
std::string Screen(const std::string& mask) {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Under", "components": [{"type": "UiRect", "lowerLeftOffset": [-200, -100],
        "upperRightOffset": [200, 100]}, {"type": "Text"}, {"type": "Button",
        "onClick": [{"target": {"ref": "."}, "action": "Increment"}]}, {"type": "ClickCounter"}]},
      {"name": "Mask", "components": [{"type": "UiRect", "lowerLeftAnchor": [0, 0],
        "upperRightAnchor": [1, 1]})" +
           mask + R"(]}]}]})";
}

TEST(GuideControllerTest, SetUpChecksAtLoad) {
    // The second case has both materials but no Image; the third has an Image but no circleMat.
    // Each lacks one thing, so the message shows which check failed.
    struct Case {
        const char* components;
        const char* error; // "" = loads silently
    } cases[] = {
        {R"(, {"type": "Image", "material": "GuideRect"}, {"type": "GuideController",
            "rectMat": "GuideRect", "circleMat": "GuideCircle"}, {"type": "RectGuide"},
            {"type": "CircleGuide"})",
         ""},
        {R"(, {"type": "GuideController", "rectMat": "GuideRect", "circleMat": "GuideCircle"})",
         "mask 初始化失败!"},
        {R"(, {"type": "Image"}, {"type": "GuideController", "rectMat": "GuideRect"})",
         "材质未赋值!"},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps the errors of one out of the next.
        GameHarness h;
        h.OpenFixture("Guide", Screen(c.components));
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(h.errors().empty()) << h.errors().front();
        } else {
            // Must be an ASSERT, since the next line indexes the list.
            ASSERT_EQ(h.errors().size(), 1u);
            EXPECT_EQ(h.errors()[0],
                      std::string("GuideController on 'Mask': OnLoad failed: ") + c.error);
        }
    }
}

TEST(GuideControllerTest, ATapGoesThroughTheMaskToTheButtonBelow) {
    GameHarness h;
    h.OpenFixture("Guide", Screen(R"(, {"type": "Image", "material": "GuideRect"},
        {"type": "GuideController", "rectMat": "GuideRect", "circleMat": "GuideCircle"})"));
    h.Step();
    // The middle of the screen lies within both Mask and Under. A count of 1 shows that the tap
    // passed the mask, and that it ran the button's Increment action once, not twice.
    h.Tap(h.engine.screenSize * 0.5f);
    h.Step();
    EXPECT_EQ(h.engine.FindComponent<ClickCounter>()->count, 1);
}

} // namespace
} // namespace ph::test
