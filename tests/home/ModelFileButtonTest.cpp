// The player page's file button: where it stands on each screen shape, that
// the page's question (At) agrees with the game's own click, and what a press
// does where the page has no file chooser (a hint to drop the file).

#include "home/ModelFileButton.h"
#include "home/HomeFixture.h"
#include "home/UIButton.h"
#include "platform/ui/Button.h"

namespace ph::test {
namespace {

class ModelFileButtonTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        Scene("Scene1", {1}); // a scene begun: no first-run guide over the page
    }
    // The player page, shown on a screen of `size` pixels.
    void OpenPlayerPage(Vec2 size) {
        h.engine.screenSize = size;
        Open();
        h.engine.FindComponent<UIButton>()->MyCreationButton();
        h.Step(2);
    }
    SceneObject& Button() { return h.engine.GetByName("ModelFileButton"); }
    std::string Label() { return Button().GetFirstInChildren<Text>()->text; }
    static Rect ScreenRect(SceneObject& o) {
        Vec3 p[4];
        o.Require<UiRect>().GetWorldCorners(p);
        return Rect{p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }
};

TEST_F(ModelFileButtonTest, StandsClearOfThePagesOtherControlsOnEveryScreenShape) {
    for (Vec2 size : {Vec2(1080, 1920), Vec2(1170, 2532), Vec2(1536, 2048), Vec2(1440, 1440),
                      Vec2(2048, 1536), Vec2(2532, 1170)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        OpenPlayerPage(size);
        Rect button = ScreenRect(Button());
        EXPECT_GE(button.x, 0);
        EXPECT_GE(button.y, 0);
        EXPECT_LE(button.x + button.width, size.x + 0.5f);
        EXPECT_LE(button.y + button.height, size.y + 0.5f);
        SceneObject& page = h.engine.GetByTag("MyCreation");
        for (const char* other : {"Title", "InProgressTab", "CompletedTab", "Lists"}) {
            EXPECT_FALSE(Overlap(button, ScreenRect(*page.FindChild(other)))) << other;
        }
        for (const char* bar : {"TopBar", "NavBar"}) {
            EXPECT_FALSE(Overlap(button, ScreenRect(h.engine.GetByName(bar)))) << bar;
        }
        EXPECT_TRUE(ModelFileButton::At(
            h.engine, Vec2(button.x + button.width / 2, button.y + button.height / 2)));
    }
}

// Each point: the page's answer must be the game's own (a tap there presses
// the button, which shows its hint on the desktop).
TEST_F(ModelFileButtonTest, ThePagesQuestionAgreesWithTheGamesClick) {
    struct Case {
        const char* what;
        float fx, fy;      // in the button's rectangle (0..1; outside beyond)
        bool settingsOpen; // the settings panel slid over the page
        bool onButton;
    } cases[] = {
        {"centre", 0.5f, 0.5f, false, true},
        {"on its label, near a corner", 0.03f, 0.95f, false, true},
        {"just left of it", -0.02f, 0.5f, false, false},
        {"just above it", 0.5f, 1.1f, false, false},
        {"under the settings panel", 0.5f, 0.5f, true, false},
    };
    for (Vec2 size : {Vec2(1080, 1920), Vec2(1920, 1080)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << ", " << c.what);
            OpenPlayerPage(size);
            if (c.settingsOpen) {
                ui->SettingButton();
                h.Step(2);
            }
            Rect r = ScreenRect(Button());
            Vec2 at(r.x + c.fx * r.width, r.y + c.fy * r.height);
            EXPECT_EQ(ModelFileButton::At(h.engine, at), c.onButton);
            h.Tap(at);
            EXPECT_EQ(Label() == ModelFileButton::kDropHint, c.onButton);
        }
    }
    OpenPlayerPage(Vec2(1080, 1920));
    Rect r = ScreenRect(Button());
    Button().Require<ph::Button>().interactable = false;
    EXPECT_FALSE(ModelFileButton::At(h.engine, Vec2(r.x + r.width / 2, r.y + r.height / 2)))
        << "a button that takes no presses";
}

TEST_F(ModelFileButtonTest, OffThePageTheButtonIsNotThere) {
    OpenPlayerPage(Vec2(1080, 1920));
    Rect r = ScreenRect(Button());
    h.engine.FindComponent<UIButton>()->HomeButton();
    h.Step(2);
    EXPECT_FALSE(ModelFileButton::At(h.engine, Vec2(r.x + r.width / 2, r.y + r.height / 2)));
}

TEST_F(ModelFileButtonTest, APressShowsTheDropHintForAWhileUnlessThePageChoosesTheFile) {
    OpenPlayerPage(Vec2(1080, 1920));
    ModelFileButton& button = Button().Require<ModelFileButton>();
    const std::string label = Label();
    button.Press();
    EXPECT_EQ(Label(), ModelFileButton::kDropHint);
    h.Step(static_cast<int>(ModelFileButton::kHintSeconds * 60) - 30);
    button.Press(); // again: the hint holds from the latest press
    h.Step(60);
    EXPECT_EQ(Label(), ModelFileButton::kDropHint);
    h.Step(static_cast<int>(ModelFileButton::kHintSeconds * 60));
    EXPECT_EQ(Label(), label);

    ModelFileButton::SetPageChoosesFiles(true);
    button.Press();
    h.Step();
    EXPECT_EQ(Label(), label) << "the page opened its file chooser in the tap";
}

} // namespace
} // namespace ph::test
