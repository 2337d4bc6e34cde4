// --press names a button by name or path, with "#N" for the N-th of several.

#include "app/Launcher.h"
#include "colouring/ColouringFixture.h"

namespace ph::test {
namespace {

using PressTest = ColouringFixture;

TEST_F(PressTest, ByNameByPathAndByIndex) {
    SeedDatabase("Scene1");
    Open("Scene1");
    h.Step();
    std::vector<SceneObject*> palette = h.engine.FindAllByTag("ColorButton");
    ASSERT_GE(palette.size(), 3u);
    auto selected = [&palette] {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (ColorMatch(palette[i]->GetFirstInChildren<Text>()->color, Color::White())) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    const std::string path = "MainCanvas/Scrollview/Viewport/ButtonContent/PaletteButton";
    struct Case {
        std::string press;
        bool found;
        int selected; // index of the selected palette button afterwards
    } cases[] = {{path + "#3", true, 2},
                 {"PaletteButton#2", true, 1},
                 {"PaletteButton", true, 0},
                 {path + "#99", false, 0},
                 {"Nowhere/PaletteButton", true, 0}}; // no object: the GUI takes it
    for (const Case& c : cases) {
        EXPECT_EQ(Launcher::Press(h.engine, c.press), c.found) << c.press;
        EXPECT_EQ(selected(), c.selected) << c.press;
    }
    EXPECT_TRUE(h.Logged("--press " + path + "#99: "));
}

} // namespace
} // namespace ph::test
