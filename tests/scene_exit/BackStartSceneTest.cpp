// The way home and the pacing of interstitials, in game time.

#include "scene_exit/BackStartScene.h"
#include "rewards/AdsManager.h"
#include "support/GameHarness.h"
#include "support/ScriptedAdProvider.h"

#include <gtest/gtest.h>

#include <thread>

namespace ph::test {
namespace {

// Checks when BackHome goes straight to Start and when an interstitial comes first. The fixture
// holds an AdsManager that survives screen changes and a BackStartScene whose count of seconds
// decides between the two. Tests load an interstitial through LoadInterstitial or leave it out,
// let game time pass with Seconds, then call BackHome and read the active screen. Scene2 has a
// button but no Ads object, because the one from Scene1 is kept.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ads", "tag": "AdsObject", "keptAcrossScreens": true,
   "components": [{"type": "AdsManager"}]},
  {"name": "HomeButton", "components": [{"type": "BackStartScene"}]}]})";

class BackStartSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.assets.Write("screens/Start.json", R"({"objects": [{"name": "Home"}]})");
        h.assets.Write("screens/Scene2.json", R"({"objects": [
          {"name": "HomeButton", "components": [{"type": "BackStartScene"}]}]})");
        h.OpenFixture("Scene1", kScene);
        h.Step();
        back = h.engine.FindComponent<BackStartScene>();
        ads = h.engine.FindComponent<AdsManager>();
    }
    // An interstitial must already have been asked for, since the result of Latest is used without
    // a null check.
    void LoadInterstitial() {
        std::shared_ptr<Advert> advert = network.Latest(AdKind::Interstitial);
        std::thread([advert] { advert->NotifyLoaded(); }).join();
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 10 s is 600 frames.
    void Seconds(float s) { h.Step(static_cast<int>(s * 60.0f + 0.5f)); }

    GameHarness h;
    // Must stay below h: members are built in order of declaration, and the harness resets the
    // services.
    ScriptedAdProvider& network = ScriptedAdProvider::Install();
    BackStartScene* back = nullptr;
    AdsManager* ads = nullptr;
};

TEST_F(BackStartSceneTest, WithinTheFirstMinuteHomeIsAtOnceEvenWithAnInterstitialLoaded) {
    LoadInterstitial();
    Seconds(30);
    back->BackHome();
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
    EXPECT_EQ(network.interstitialsShown, 0);
}

TEST_F(BackStartSceneTest, AfterAMinuteALoadedInterstitialComesFirst) {
    LoadInterstitial();
    // SetUp's frame has already brought the count to 59, so 60 s reach zero with a second to
    // spare.
    Seconds(60);
    EXPECT_EQ(back->secondsToInterstitial(), 0);
    back->BackHome();
    // Half a second of frames shows that the scene waits for the close and does not leave on a
    // timer.
    h.Step(30);
    EXPECT_EQ(network.interstitialsShown, 1);
    EXPECT_EQ(h.engine.activeScreenName(), "Scene1") << "until the advert is closed";
    std::shared_ptr<Advert> advert = network.Latest(AdKind::Interstitial);
    std::thread([advert] { advert->NotifyClosed(); }).join();
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
}

TEST_F(BackStartSceneTest, AfterAMinuteWithoutAnInterstitialHomeIsAtOnce) {
    Seconds(61);
    back->BackHome();
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
}

TEST_F(BackStartSceneTest, TheCountStandsStillAtTimeScaleZeroAndRestartsInTheNextScene) {
    EXPECT_EQ(back->secondsToInterstitial(), 59) << "the first second is taken at once";
    h.engine.time.timeScale = 0;
    Seconds(120);
    EXPECT_EQ(back->secondsToInterstitial(), 59);
    h.engine.time.timeScale = 1;
    Seconds(10);
    // Ten seconds of running time take 59 to 49; the 120 s at scale zero took nothing.
    EXPECT_EQ(back->secondsToInterstitial(), 49);
    h.engine.LoadScreen("Scene2");
    h.Step(2);
    // Looked up afresh, because back belongs to the scene just left.
    BackStartScene* next = h.engine.FindComponent<BackStartScene>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->secondsToInterstitial(), 59);
}

} // namespace
} // namespace ph::test
