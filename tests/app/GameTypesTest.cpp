// Clones of the game's behaviours: the registered settings follow (references
// remapped into the clone), the runtime state starts afresh.

#include "colouring/GameManager.h"
#include "devtools/DBTest.h"
#include "platform/audio/AudioSource.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

// Fills a component on a template object with non-default values, clones the template and compares
// the copy field by field. The template's child serves as a reference inside the cloned tree, the
// other object as one beyond it, so the tests can tell a remapped reference from one left as it
// was. Members are built in declaration order: the harness must come before the engine reference,
// and both before the objects created through them.
class GameTypesTest : public ::testing::Test {
protected:
    GameHarness h;
    Engine& e = h.engine;
    SceneObject* outside = e.CreateObject("Outside");
    SceneObject* tmpl = e.CreateObject("Template");
    SceneObject* inner = e.CreateObject("Inner", tmpl);

    void SetUp() override { tmpl->Deactivate(); } // clones are not loaded
    // Relies on the template having a child; at() throws if the clone came out without one.
    SceneObject* ClonedInner(SceneObject* clone) { return clone->children().at(0); }
};

TEST_F(GameTypesTest, AClonedColouringControllerTakesItsSettingsAndNoState) {
    auto* original = tmpl->Add<GameManager>();
    // This setting points inside the template, so the copy has to point at its own child and not
    // at the original's.
    original->mainCanvas = inner;
    for (ObjectRef* setting :
         {&original->tipsCanvas, &original->directionalLight, &original->celebrationParticle,
          &original->mainCamera, &original->buttonTemplate, &original->adsObjectTemplate}) {
        *setting = outside;
    }
    // Points at the same child as mainCanvas, yet the copy must hold nothing here: being inside
    // the cloned tree does not make a reference follow.
    original->allObject = inner;
    original->progressSlider = outside;
    original->buttons = {outside};
    original->allColors = {Color::White()};
    // Differs from the 0 expected of a fresh component, so a value carried over by the clone would
    // show.
    original->numcent = 50;
    original->id = 7;
    original->celeParticlesOrNot = true;
    original->sceneName = "Scene1";
    original->chapterDB = std::make_unique<DbAccess>();
    original->aud = outside->Add<AudioSource>();

    SceneObject* clone = e.Clone(*tmpl);
    auto* copy = clone->Get<GameManager>();
    EXPECT_EQ(copy->mainCanvas.get(), ClonedInner(clone));
    for (const ObjectRef* setting :
         {&copy->tipsCanvas, &copy->directionalLight, &copy->celebrationParticle, &copy->mainCamera,
          &copy->buttonTemplate, &copy->adsObjectTemplate}) {
        EXPECT_EQ(setting->get(), outside);
    }
    EXPECT_FALSE(copy->allObject);
    EXPECT_FALSE(copy->progressSlider);
    EXPECT_TRUE(copy->buttons.empty());
    EXPECT_TRUE(copy->allColors.empty());
    EXPECT_EQ(copy->numcent, 0);
    EXPECT_EQ(copy->id, 0);
    EXPECT_FALSE(copy->celeParticlesOrNot);
    EXPECT_EQ(copy->sceneName, "");
    EXPECT_EQ(copy->chapterDB, nullptr);
    EXPECT_EQ(copy->aud, nullptr);
}

TEST_F(GameTypesTest, AClonedDatabaseConsoleKeepsTheRowFoundButNotItsAccess) {
    auto* original = tmpl->Add<DBTest>();
    original->names = "张三";
    original->age = 3;
    original->exp = 1.5f;
    // Set to a non-empty path so that the empty one expected in the copy proves it was not carried
    // over.
    original->appDBPath = h.data.path() + "/Test.db";
    original->db = std::make_unique<DbAccess>();

    auto* copy = e.Clone(*tmpl)->Get<DBTest>();
    EXPECT_EQ(copy->NameLabel(), "name:张三");
    EXPECT_EQ(copy->age, 3);
    EXPECT_EQ(copy->exp, 1.5f);
    EXPECT_EQ(copy->appDBPath, "");
    EXPECT_EQ(copy->db, nullptr);
}

} // namespace
} // namespace ph::test
