// The home screen's start-up: wallet, coin icons, lists, scroll position,
// settings and erase all, and the guide's entry.

#include "app/Autoplay.h"
#include "database/SaveFailures.h"
#include "home/HomeFixture.h"
#include "home/LoadScenes.h"
#include "home/SceneFacts.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace ph::test {
namespace {

using UIManagerTest = HomeFixture;

// Starts the home screen on prepared data and checks what it builds from it. Tests create tables
// through Sql and Scene and set keys in the key-value store, then open or reload the screen, which
// reads both, fills in the wallet, the lists, the coin icons and the guide entry, and may write
// first values back. After that they press buttons or call the UIManager, and look at the tables
// and keys again. What has to be there at start-up must therefore be written before Open or
// LoadScreen.
TEST_F(UIManagerTest, OnlyTheWalletMeansNoListsTheGuideEntryAndEveryCoinIcon) {
    Open(true);
    EXPECT_EQ(Score(), "1200");
    EXPECT_TRUE(ListOf("CompletedImage").empty());
    EXPECT_TRUE(ListOf("IncompletedImage").empty());
    EXPECT_TRUE(GuideShown());
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey), -1), 0);
    int icons = 0;
    for (int n = 1; n <= 48; ++n) {
        icons += CoinShown("Scene" + std::to_string(n)) ? 1 : 0;
    }
    EXPECT_EQ(icons, 21);
    EXPECT_EQ(ui->costCoinScenes, LoadScenes().costCoinScenes) << "the two lists agree";
}

// The Score table exists but has no row, which is a different case from a missing table: the
// wallet starts at 2700 here and not at the 1200 of a fresh install. The guide stays away because
// scenes have been opened.
TEST_F(UIManagerTest, AnEmptyWalletBesideFiveScenesStartsAt2700) {
    Sql("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
    for (const char* s : {"Scene1", "Scene3", "Scene6", "Scene7", "Scene9"}) {
        Scene(s, {});
    }
    Open();
    EXPECT_EQ(Score(), "2700");
    EXPECT_EQ(Gold(), 2700);
    EXPECT_FALSE(GuideShown());
}

// Scene1 with the states {1, 2} counts as completed, while {1, 1} and an empty table are both in
// progress. Byte order puts Scene10 before Scene2, since '1' sorts before '2' at the sixth
// character. A table alone, even an empty one, is enough to take the coin icon away; Scene4 has
// none and keeps it.
TEST_F(UIManagerTest, OpenedScenesAreSortedInByteOrderAndBoughtOnesLoseTheirIcon) {
    Sql("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
    Sql("INSERT INTO Score VALUES (0, 50, 0, 0, 0)");
    Scene("Scene1", {1, 2});
    Scene("Scene2", {1, 1});
    Scene("Scene10", {});
    Open(true);
    EXPECT_EQ(Score(), "50") << "an existing row is kept";
    EXPECT_EQ(ListOf("CompletedImage"), std::vector<std::string>{"Scene1"});
    EXPECT_EQ(ListOf("IncompletedImage"), (std::vector<std::string>{"Scene10", "Scene2"}));
    EXPECT_EQ(ui->tableNames(), (std::vector<std::string>{"Scene1", "Scene10", "Scene2", "Score"}));
    EXPECT_FALSE(CoinShown("Scene2"));
    EXPECT_FALSE(CoinShown("Scene10"));
    EXPECT_TRUE(CoinShown("Scene4"));
}

TEST_F(UIManagerTest, TheGalleryReopensWhereItWasScrolledOnlyWhenStored) {
    Open();
    UiRect& content = *h.engine.GetByTag("HomeScene").Get<UiRect>();
    // Copied by value, because the reload below replaces the screen and the reference to its
    // rectangle must not be used afterwards. Only the y offsets are restored from the store, so x
    // has to match the design's.
    Vec2 design = content.upperRightOffset;
    KeyValueStore::SetFloat("yMax", 640);
    KeyValueStore::SetFloat("yMin", -300);
    h.engine.LoadScreen("Start");
    h.Step(2);
    UiRect& again = *h.engine.GetByTag("HomeScene").Get<UiRect>();
    EXPECT_EQ(again.upperRightOffset, Vec2(design.x, 640));
    EXPECT_EQ(again.lowerLeftOffset.y, -300);
}

TEST_F(UIManagerTest, SettingsSlideByAScreenWidthAtEveryPress) {
    Open();
    float x = PanelX("SettingPanel");
    ui->SettingButton();
    ui->SettingButton();
    // Each press adds one width of 1080 to wherever the panel is, so two presses give 2160 and one
    // close takes back only 1080. The buttons neither toggle nor jump to a fixed place.
    EXPECT_EQ(PanelX("SettingPanel"), x + 2160);
    ui->CloseSetting();
    EXPECT_EQ(PanelX("SettingPanel"), x + 1080);
}

TEST_F(UIManagerTest, EraseAllAsksFirstThenDropsEveryTableAndTheKeys) {
    Scene("Scene1", {1, 2});
    Scene("Scene3", {1});
    Open();
    // Set after opening, so that the 0 found at the end can only come from the erase and the
    // restart that follows it.
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    ASSERT_FALSE(GuideShown());
    h.engine.GetByName("EraseButton").Get<Button>()->Click();
    h.Step();
    SceneObject* dialog = h.engine.FindByName("ConfirmErase");
    ASSERT_NE(dialog, nullptr) << "the confirmation is shown";
    // Scene1 and Scene3 come from the test, and Score was created when the screen opened.
    EXPECT_EQ(Tables().size(), 3u) << "nothing erased yet";
    h.engine.GetByName("EraseYesButton").Get<Button>()->Click();
    h.Step(2);
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
    EXPECT_EQ(Tables(), std::vector<std::string>{"Score"});
    EXPECT_EQ(Score(), "1200");
    EXPECT_TRUE(GuideShown());
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey), -1), 0);
}

TEST_F(UIManagerTest, AnEraseThatCannotBeSavedErasesNothing) {
    Scene("Scene1", {1, 2});
    Scene("Scene3", {1});
    Open();
    KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
    const std::string temp = KeyValueStore::FilePath() + ".tmp";
    // Blocks the store while the database stays writable. The tables must survive all the same,
    // since otherwise the scenes would be gone while the keys still spoke of them.
    std::filesystem::create_directory(temp);
    ui->DeleteAllDataButton();
    h.Step(2);
    // Removed before the checks, so that later writes to the store work again even when an
    // expectation fails.
    std::filesystem::remove(temp);
    EXPECT_EQ(Tables().size(), 3u);
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey), -1), 3);
    EXPECT_FALSE(KeyValueStore::HasKey("PendingChange"));
    EXPECT_GT(h.engine.GetByTag("SaveFailedText").Get<Text>()->fadeAlpha(), 0.9f)
        << "said on screen";
    EXPECT_EQ(SaveFailures::All().size(), 1u);
    SaveFailures::Clear();
}

TEST_F(UIManagerTest, AnEraseAStoppedRunLeftIsFinishedOrDroppedAtTheNextStart) {
    struct Case {
        const char* what;
        bool tablesDropped;
    };
    const Case cases[] = {{"stopped before the tables' drop committed", false},
                          {"stopped after it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Paths::DataPath() + "/Scene.db");
        // Both the database file and the keys are cleared, as a change finished in the first case
        // would otherwise affect the second.
        KeyValueStore::DeleteAll();
        if (c.tablesDropped) {
            // A new SQLite database has user_version 0. Setting it to 1 says that the change
            // numbered 1 below was committed, and leaving out the tables shows its result.
            Sql("PRAGMA user_version = 1");
        } else {
            Scene("Scene1", {1, 2});
        }
        // A marker for whether the store was emptied: 3 survives when the erase is dropped, and
        // turns into the 0 of a fresh start when it is finished.
        KeyValueStore::SetInt(std::string(GameDatabase::kGuideKey), 3);
        KeyValueStore::SetString("PendingChange", "1 erase");
        h.engine.LoadScreen("Start");
        h.Step(2);
        Open();
        EXPECT_FALSE(KeyValueStore::HasKey("PendingChange"));
        EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey), -1),
                  c.tablesDropped ? 0 : 3)
            << "the store emptied only with the tables";
    }
}

TEST_F(UIManagerTest, AStartThatFailedPartWayRefusesTheRewardAndBuying) {
    Scene("Scene1", {1});
    Sql("CREATE TABLE Extra (x int)"); // no state column: sorting the scenes fails
    Open();
    EXPECT_FALSE(ui->startedFully());
    std::int32_t gold = Gold();
    // Repeated so that the count below means something: nine refused calls and one refused
    // purchase must leave a single line in the log.
    for (int i = 0; i < 3; ++i) {
        ui->GetTimeReward();
        ui->TimeRewardThreeTime();
        ui->TimeRewardButton();
    }
    // The screen file exists, so staying on Start shows that the purchase was refused and not
    // merely that there was nothing to load.
    h.assets.Write("screens/Scene2.json", R"({"objects": []})");
    Entry("Scene2")->Get<LoadScenes>()->ClickImageLoadScenes();
    h.Step();
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
    int refusals = 0;
    for (const std::string& line : h.logs()) {
        refusals += line.find("buying and the reward are refused") != std::string::npos;
    }
    EXPECT_EQ(refusals, 1) << "logged once";

    // Scene1 already has its table, so opening it costs nothing and stays possible after the
    // failed start.
    h.assets.Write("screens/Scene1.json", R"({"objects": []})");
    Entry("Scene1")->Get<LoadScenes>()->ClickImageLoadScenes();
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Scene1") << "the gallery still opens scenes";
}

TEST_F(UIManagerTest, TheGuideFromAFreshInstallToItsEnd) {
    Open();
    ASSERT_TRUE(GuideShown());
    h.engine.GetByName("StartGuideButton").Get<Button>()->Click();
    h.Step(2);
    EXPECT_EQ(h.engine.activeScreenName(), "Scene1");
    EXPECT_EQ(Tables(), (std::vector<std::string>{"Scene1", "Score"}));
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey)), 1);
    EXPECT_EQ(h.engine.FindAllByTag("AdsObject").size(), 1u) << "made once, by the home screen";
    h.Step(); // the scene's canvas starts
    // Stage 2: a colour picked; stage 3: a tap on the model.
    h.engine.FindAllByTag("ColorButton").front()->Get<Button>()->Click();
    h.Step();
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey)), 2);
    MeshRenderer* part = h.engine.GetByTag("Scene").GetFirstInChildren<MeshRenderer>();
    Vec2 p;
    // Finds a screen position where a tap really meets this part, rather than assuming the model's
    // middle; without such a point the tap below would prove nothing.
    ASSERT_TRUE(Autoplay::ScreenPointOnPart(h.engine, *part, p, false));
    h.Tap(p);
    EXPECT_EQ(KeyValueStore::GetInt(std::string(GameDatabase::kGuideKey)), 3);
    h.engine.LoadScreen("Start");
    h.Step(2);
    EXPECT_FALSE(GuideShown()) << "two tables now";
}

TEST_F(UIManagerTest, WiderScreensShowMoreGalleryColumnsAndKeepThePanelsOff) {
    struct Case {
        Vec2 screen;
        int columns;
    } cases[] = {{{1080, 1920}, 2}, {{1170, 2532}, 2}, {{1536, 2048}, 2},
                 {{2048, 1536}, 3}, {{1920, 1080}, 4}, {{2532, 1170}, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        // Set before the load, so that the screen is laid out for this size from its start.
        h.engine.screenSize = c.screen;
        h.engine.LoadScreen("Start");
        h.Step(2);
        std::set<float> lefts;
        float lowest = 1e9f;
        for (SceneObject* e : h.engine.FindAllByTag("HomeSceneButton")) {
            Vec3 p[4];
            e->Require<UiRect>().GetWorldCorners(p);
            // The number of different left edges is the number of columns. Rounding to whole
            // pixels keeps tiny float differences between rows from counting as extra columns.
            lefts.insert(std::round(p[0].x));
            lowest = std::min(lowest, p[0].y);
        }
        EXPECT_EQ(static_cast<int>(lefts.size()), c.columns);
        // The gallery scrolls as far as its last row, and no further.
        Vec3 content[4];
        h.engine.GetByTag("HomeScene").Require<UiRect>().GetWorldCorners(content);
        float k = h.engine.GetByTag("Canvas").Require<Canvas>().scaleFactor();
        // Corner 0 is the lower left, so this is the gap between the lowest entry and the
        // content's lower edge: 40 canvas units, turned into pixels by the scale factor. A larger
        // gap would let the gallery scroll into emptiness, a smaller one would cut the last row
        // short.
        EXPECT_NEAR(lowest - content[0].y, 40 * k, 0.5f);
        for (const char* panel : {"SettingPanel", "TimeRewardPanel", "MyCreation"}) {
            Vec3 p[4];
            h.engine.GetByTag(panel).Require<UiRect>().GetWorldCorners(p);
            // Off means wholly left of the screen (right edge at or below 0) or wholly right of
            // it, with half a pixel allowed for rounding.
            EXPECT_TRUE(p[2].x <= 0.5f || p[0].x >= c.screen.x - 0.5f) << panel << " is off";
        }
    }
}

TEST_F(UIManagerTest, TheGalleryHasOneEntryPerShippedScene) {
    Open();
    std::vector<std::string> shipped;
    // Collected in number order, and gaps are allowed. The comparison is by position too, so the
    // gallery must list its entries in the same order; numbers above 200 are not looked at.
    for (int n = 1; n <= 200; ++n) {
        std::string name = "Scene" + std::to_string(n);
        if (Files::Exists(Paths::AssetsPath() + "/screens/" + name + ".json")) {
            shipped.push_back(name);
        }
    }
    std::vector<std::string> gallery, labels, names;
    for (SceneObject* e : h.engine.FindAllByTag("HomeSceneButton")) {
        gallery.push_back(e->name);
        labels.push_back(e->Require<Text>().text);
        names.push_back(SceneFacts::DisplayName(e->name));
    }
    EXPECT_EQ(gallery, shipped) << "run python3 tools/content/make_start_screen.py";
    EXPECT_EQ(labels, names) << "the herds' names changed: run "
                                "python3 tools/content/make_start_screen.py";
}

} // namespace
} // namespace ph::test
