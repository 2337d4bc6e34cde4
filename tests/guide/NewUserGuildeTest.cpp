// The guide's scene steps on Scene1: 0 -> 1 when the screen starts, 1 -> 2 once
// a colour is picked, 2 -> 3 when a press hits the model.

#include "guide/NewUserGuilde.h"
#include "../colouring/ColouringFixture.h"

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

} // namespace
} // namespace ph::test
