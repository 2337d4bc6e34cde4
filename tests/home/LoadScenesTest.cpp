// Opening and buying scenes from the gallery; the page and tab buttons.

#include "home/LoadScenes.h"
#include "database/SaveFailures.h"
#include "home/HomeFixture.h"
#include "home/UIButton.h"

#include <filesystem>

namespace ph::test {
namespace {

class LoadScenesTest : public HomeFixture {
protected:
    // The plain CREATE TABLE needs a database that has no Score table yet, so a test that calls
    // this repeatedly must remove Scene.db in between.
    void Wallet(int gold) {
        Sql("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
        Sql("INSERT INTO Score VALUES (0, " + std::to_string(gold) + ", 0, 0, 0)");
        Scene("Scene1", {1}); // no guide
    }
    // The scenes themselves, as empty screens beside the fixture gallery.
    void Tap(const std::string& entry) {
        // The target screen is written first so that the tap has something to open. The click goes
        // straight to the component, without a pointer hit, and the entry must already be in the
        // open gallery.
        h.assets.Write("screens/" + entry + ".json", R"({"objects": []})");
        Entry(entry)->Get<LoadScenes>()->ClickImageLoadScenes();
    }
    // A table named after the scene is what marks it as bought or begun.
    bool HasTable(const std::string& name) {
        auto t = Tables();
        return std::find(t.begin(), t.end(), name) != t.end();
    }
};

// The cases sit on both sides of the price: 1000 is just enough and leaves 0, 999 is refused and
// stays whole, 4321 leaves 3321.
TEST_F(LoadScenesTest, APaidSceneCostsExactly1000) {
    struct Case {
        int gold;
        bool bought;
        int after;
    } cases[] = {{1000, true, 0}, {999, false, 999}, {4321, true, 3321}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        // Each case starts from an empty database and store, or the table bought in the first case
        // would make the later ones free.
        std::filesystem::remove(Paths::DataPath() + "/Scene.db");
        KeyValueStore::DeleteAll();
        Wallet(c.gold);
        Open(true);
        Tap("Scene2");
        Text& refusal = *h.engine.GetByTag("NoGoldText").Get<Text>();
        EXPECT_EQ(refusal.fadeAlpha(), c.bought ? 0 : 1);
        // Its backdrop shows and fades with it.
        Image& backdrop = h.engine.FindByName("NoGoldBackdrop")->Require<Image>();
        // The backdrop's drawn alpha is its own alpha times the text's fade: 0 after a purchase,
        // its full design value right after a refusal.
        EXPECT_EQ(backdrop.drawColor().a, backdrop.color.a * refusal.fadeAlpha());
        h.Step();
        EXPECT_EQ(Gold(), c.after);
        EXPECT_EQ(HasTable("Scene2"), c.bought);
        EXPECT_EQ(h.engine.activeScreenName(), c.bought ? "Scene2" : "Start");
        EXPECT_TRUE(KeyValueStore::HasKey("yMax")) << "stored on every tap";
        // Only after a refusal is Start still the active screen, so the text and backdrop found on
        // it are read again only here.
        if (!c.bought) {
            // At time scale 0 a fade driven by scaled time would never end, so reaching 0 shows
            // that it runs on real time.
            h.engine.time.timeScale = 0;
            h.Step(95); // 1.6 s of real time, whatever the time scale
            EXPECT_EQ(refusal.fadeAlpha(), 0);
            EXPECT_EQ(backdrop.drawColor().a, 0);
        }
    }
}

TEST_F(LoadScenesTest, ABuyThatCannotBeSavedTakesNoCoinsAndSaysSo) {
    Wallet(1200);
    // SQLite keeps tables and indexes in one namespace, so no table Scene2 can be created while
    // this index exists.
    Sql("CREATE INDEX Scene2 ON Score(id)"); // the name taken: the unlock fails after the debit
    Open(true);
    Tap("Scene2");
    h.Step();
    EXPECT_EQ(Gold(), 1200);
    EXPECT_EQ(Score(), "1200") << "the wallet shown is the wallet stored";
    EXPECT_FALSE(HasTable("Scene2"));
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
    // A step has run since the tap, so the fade may already have begun; hence a bound and not
    // exactly 1.
    EXPECT_GT(h.engine.GetByTag("SaveFailedText").Get<Text>()->fadeAlpha(), 0.9f)
        << "said on screen";
    ASSERT_EQ(SaveFailures::All().size(), 1u);
    // rfind with position 0 tests for a prefix; the error text after it is left open.
    EXPECT_EQ(SaveFailures::All()[0].rfind("cannot buy Scene2: ", 0), 0u) << SaveFailures::All()[0];
    EXPECT_TRUE(h.Logged("; no coins were taken"));

    // With the name free again the same tap goes through, 1200 - 1000 = 200, so the failed attempt
    // left nothing behind that blocks a retry.
    Sql("DROP INDEX Scene2");
    Tap("Scene2");
    h.Step();
    EXPECT_EQ(Gold(), 200);
    EXPECT_TRUE(HasTable("Scene2"));
}

TEST_F(LoadScenesTest, BoughtAndFreeScenesOpenWithoutCharge) {
    // 10 coins are far below the price, so a scene that opens here cannot have been charged for.
    Wallet(10);
    Scene("Scene2", {});
    Open(true);
    Tap("Scene2");
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Scene2");
    EXPECT_EQ(Gold(), 10);
    // Back to the gallery, since Tap finds its entry among the objects of the loaded screen.
    h.engine.LoadScreen("Start");
    h.Step(2);
    Tap("Scene3");
    h.Step();
    EXPECT_TRUE(HasTable("Scene3"));
    EXPECT_EQ(Gold(), 10) << "Scene3 is free";
}

TEST_F(LoadScenesTest, ThePageAndTabButtonsSlideByAScreenWidth) {
    Open();
    UIButton& tabs = *h.engine.FindComponent<UIButton>();
    // Offsets in the order Home, MyCreation, Incompleted, Completed: the first pair are the pages,
    // the second the tabs, and each pair slides together.
    auto at = [this] {
        return std::vector<float>{PanelX("Home"), PanelX("MyCreation"), PanelX("Incompleted"),
                                  PanelX("Completed")};
    };
    using V = std::vector<float>;
    EXPECT_EQ(at(), (V{0, 1080, 0, 1080}));
    tabs.MyCreationButton();
    tabs.MyCreationButton();
    EXPECT_EQ(at(), (V{-1080, 0, 0, 1080})) << "the second press does nothing";
    tabs.CompletedButton();
    EXPECT_EQ(at(), (V{-1080, 0, -1080, 0}));
    tabs.HomeButton();
    EXPECT_EQ(at(), (V{0, 1080, 0, 1080})) << "home resets the tabs";
    tabs.CompletedButton(); // from the home page: the tabs slide all the same
    EXPECT_EQ(at(), (V{0, 1080, -1080, 0}));
    // Starts with the Completed tab showing, so going back to the first tab and then through both
    // pages must end in the opening layout.
    tabs.INCompletedButton();
    tabs.MyCreationButton();
    tabs.HomeButton();
    EXPECT_EQ(at(), (V{0, 1080, 0, 1080}));
}

} // namespace
} // namespace ph::test
