// The guide's scene steps on Scene1: 0 -> 1 when the screen starts, 1 -> 2 once
// a colour is picked, 2 -> 3 when a press hits the model.

#include "guide/NewUserGuilde.h"
#include "../colouring/ColouringFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

namespace ph::test {
namespace {

class GuideTest : public ColouringFixture {
protected:
    void SetUp() override { KeyValueStore::DeleteAll(); }
    int Stage() { return KeyValueStore::GetInt("GuildeFinishOrNot", -1); }
    NewUserGuilde& Guide() { return *gm->object().Get<NewUserGuilde>(); }
};

TEST_F(GuideTest, WalksFromStepOneToTheEnd) {
    SeedDatabase("Scene1");
    Open("Scene1");
    EXPECT_EQ(Stage(), 1);
    SceneObject* one = Guide().guildeStepOne.get();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->parent(), h.engine.FindByTag("Canvas"));
    ObjectRef stepOne = one;
    h.Step(3);
    EXPECT_EQ(Stage(), 1); // waits for a colour

    Select(gm->allMaterials[0]->name);
    h.Step();
    EXPECT_EQ(Stage(), 2);
    EXPECT_FALSE(stepOne); // removed at the end of that frame
    ASSERT_TRUE(Guide().guildeStepTwo);

    // A press where the ray meets nothing leaves step two in place.
    h.Tap({540, 1650});
    EXPECT_EQ(Stage(), 2);
    EXPECT_TRUE(Guide().guildeStepTwo);

    TapPart(gm->allMeshRenderer[0]->object().name);
    EXPECT_EQ(Stage(), 3);
    EXPECT_FALSE(Guide().guildeStepTwo);
}

TEST_F(GuideTest, LaterVisitsShowNoOverlayAndResumeTheStage) {
    KeyValueStore::SetInt("GuildeFinishOrNot", 1);
    SeedDatabase("Scene1");
    Open("Scene1");
    EXPECT_FALSE(Guide().guildeStepOne);
    EXPECT_EQ(Stage(), 1);
    Select(gm->allMaterials[0]->name);
    h.Step();
    EXPECT_EQ(Stage(), 2);

    KeyValueStore::SetInt("GuildeFinishOrNot", 3);
    h.engine.LoadScreen("Scene1");
    h.Step(2);
    gm = h.engine.FindComponent<GameManager>();
    EXPECT_FALSE(Guide().guildeStepOne);
    EXPECT_FALSE(Guide().guildeStepTwo);
}

// The overlays lie over the model, never over a control the player may need
// while reading them, upright and turned.
TEST_F(GuideTest, NoOverlayCoversAButton) {
    auto box = [](SceneObject& object) {
        Vec3 c[4];
        object.Get<UiRect>()->GetWorldCorners(c);
        return Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    };
    auto overlaps = [](const Rect& a, const Rect& b) {
        const Rect both = a.Intersect(b);
        return both.width > 0 && both.height > 0;
    };
    const Vec2 screens[] = {{540, 960}, {1080, 1920}, {1170, 2532}, {960, 540}, {2532, 1170}};
    for (Vec2 screen : screens) {
        SCOPED_TRACE(testing::Message() << "screen " << screen.x << "x" << screen.y);
        KeyValueStore::DeleteAll();
        h.engine.screenSize = screen;
        SeedDatabase("Scene1");
        Open("Scene1");
        h.Step();
        for (const char* step : {"one", "two"}) {
            SCOPED_TRACE(step);
            SceneObject* overlay =
                step[1] == 'n' ? Guide().guildeStepOne.get() : Guide().guildeStepTwo.get();
            ASSERT_NE(overlay, nullptr);
            const Rect band = box(*overlay);
            for (Button* button : h.engine.FindComponents<Button>()) {
                EXPECT_FALSE(overlaps(band, box(button->object())))
                    << button->object().name << " is under the overlay";
            }
            Select(gm->allMaterials[0]->name);
            h.Step();
        }
    }
}

} // namespace
} // namespace ph::test
