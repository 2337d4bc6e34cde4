// The page and tab buttons of the home screen show which page and tab are shown.

#include "home/TabLook.h"
#include "home/HomeFixture.h"
#include "home/UIButton.h"

namespace ph::test {
namespace {

class TabLookTest : public HomeFixture {
protected:
    // Which of Gallery, My herds, In progress, Completed show as selected.
    std::vector<bool> Selected() {
        std::vector<bool> out;
        for (const char* name :
             {"HomePageButton", "MyCreationPageButton", "InProgressTab", "CompletedTab"}) {
            SceneObject* button = h.engine.FindByName(name);
            EXPECT_NE(button, nullptr) << name;
            const TabLook* look = button ? button->Get<TabLook>() : nullptr;
            EXPECT_NE(look, nullptr) << name;
            out.push_back(look && look->selected());
            // The picture is in the colour of its state.
            if (look) {
                EXPECT_TRUE(ColorMatch(button->Get<Image>()->color,
                                       look->selected() ? look->selectedColor : look->plainColor))
                    << name;
            }
        }
        return out;
    }
};

TEST_F(TabLookTest, TheShownPageAndTabShowAsSelected) {
    Open();
    h.Step();
    UIButton& tabs = *h.engine.FindComponent<UIButton>();
    using V = std::vector<bool>;
    EXPECT_EQ(Selected(), (V{true, false, true, false}));
    tabs.MyCreationButton();
    h.Step();
    EXPECT_EQ(Selected(), (V{false, true, true, false}));
    tabs.CompletedButton();
    h.Step();
    EXPECT_EQ(Selected(), (V{false, true, false, true}));
    tabs.HomeButton();
    h.Step();
    EXPECT_EQ(Selected(), (V{true, false, true, false}));
}

} // namespace
} // namespace ph::test
