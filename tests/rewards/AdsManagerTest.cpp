// The ad service's flags and reloads, with the advert events raised from a
// second thread as the ads SDK does.

#include "rewards/AdsManager.h"
#include "support/GameHarness.h"
#include "support/ScriptedAdProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace ph::test {
namespace {

// Takes one AdsManager through the lives of its adverts: a test raises an event on an advert from
// a joined second thread, checks what changed at once, then steps the engine and checks the rest.
// The flags change as soon as the event is raised, while the reload and the screen switch wait for
// the next step. Each test starts from a screen already stepped once, with both adverts requested.
// Tests keep a copy of the current advert so they can raise events on it and tell its replacement
// from it.
constexpr const char* kAdsScreen = R"({"objects": [
  {"name": "Ads", "tag": "AdsObject", "keptAcrossScreens": true,
   "components": [{"type": "AdsManager"}]},
  {"name": "Asker"}, {"name": "Other"}]})";
// Holds no ads object, so an AdsManager found after switching here can only be the one kept from
// Scene1.
constexpr const char* kStartScreen = R"({"objects": [{"name": "Home", "tag": "Home"}]})";

class AdsManagerTest : public ::testing::Test {
protected:
    // Start.json is written first because closing an interstitial opens that screen. The adverts
    // exist only after the step, so tests may use them without stepping first.
    void SetUp() override {
        h.assets.Write("screens/Start.json", kStartScreen);
        h.OpenFixture("Scene1", kAdsScreen);
        h.Step(); // the service's start: both adverts asked for
        ads = h.engine.FindComponent<AdsManager>();
        ASSERT_NE(ads, nullptr);
    }
    // Raises on a second thread, as the SDK does, and waits for it.
    static void OnNetworkThread(const std::function<void()>& raise) { std::thread(raise).join(); }
    // Loaded comes first, closed second: {true, false} is an advert ready to show, {false, true}
    // one closed with its successor not yet loaded.
    std::pair<bool, bool> Flags() const { return {ads->isRewardAdLoaded, ads->didRewardAdClose}; }

    GameHarness h;
    // Installed while the fixture is constructed, before SetUp opens the screen, so the service's
    // first requests already reach this provider.
    ScriptedAdProvider& network = ScriptedAdProvider::Install();
    AdsManager* ads = nullptr;
};

TEST_F(AdsManagerTest, StartAsksForOneAdvertOfEachKindWithTheBuildsUnits) {
    ASSERT_NE(ads->rewardedVideoAd, nullptr);
    ASSERT_NE(ads->interstitialAds, nullptr);
    EXPECT_EQ(ads->rewardedVideoAd->adUnitId(), AdsManager::RewardedUnitSetting());
    EXPECT_EQ(ads->interstitialAds->adUnitId(), AdsManager::InterstitialUnitSetting());
    EXPECT_NE(std::string(AdsManager::RewardedUnitSetting()),
              AdsManager::InterstitialUnitSetting());
    EXPECT_EQ(ads->rewardedVideoAd->state(), AdState::Loading);
    EXPECT_EQ(Flags(), std::make_pair(false, false)) << "nothing loaded yet";
}

TEST_F(AdsManagerTest, ShownAndClosedWithoutRewardReloadsAndGrantsNothing) {
    auto first = ads->rewardedVideoAd;
    OnNetworkThread([first] { first->NotifyLoaded(); });
    EXPECT_EQ(Flags(), std::make_pair(true, false));

    // A consumer's show (the polling protocol).
    ads->rewardedVideoAd->Show();
    // Calling Show directly leaves the flag to the caller; ShowRewardedFor clears it itself.
    ads->isRewardAdLoaded = false;
    EXPECT_EQ(Flags(), std::make_pair(false, false));

    OnNetworkThread([first] { first->NotifyClosed(); });
    EXPECT_EQ(Flags(), std::make_pair(false, true));
    EXPECT_FALSE(ads->getReward);
    EXPECT_EQ(ads->rewardedVideoAd, first) << "the reload waits for the frame thread";
    h.Step();
    ASSERT_NE(ads->rewardedVideoAd, first);
    EXPECT_EQ(ads->rewardedVideoAd->state(), AdState::Loading);
    // One load from the start plus one reload.
    EXPECT_EQ(network.loads(AdKind::Rewarded), 2u);

    auto second = ads->rewardedVideoAd;
    OnNetworkThread([second] { second->NotifyLoaded(); });
    // Loading the successor also clears the closed flag: {false, true} becomes {true, false}.
    EXPECT_EQ(Flags(), std::make_pair(true, false));
}

TEST_F(AdsManagerTest, AnEarnedRewardIsDueToItsRequesterOnlyUntilPaid) {
    auto advert = ads->rewardedVideoAd;
    EXPECT_FALSE(ads->ShowRewardedFor(ads->object(), "the test reward")) << "not loaded yet";
    OnNetworkThread([advert] { advert->NotifyLoaded(); });
    SceneObject* asker = h.engine.FindByName("Asker");
    SceneObject* other = h.engine.FindByName("Other");
    ASSERT_TRUE(asker && other);
    ASSERT_TRUE(ads->ShowRewardedFor(*asker, "the test reward"));
    EXPECT_FALSE(ads->isRewardAdLoaded);
    // Both events arrive before the next step, so the frame thread meets the close and the reward
    // together.
    OnNetworkThread([advert] {
        advert->NotifyClosed(); // closed before earned: the consumers do not mind
        advert->NotifyEarnedReward({"coins", 1});
    });
    h.Step(3);
    EXPECT_TRUE(ads->RewardDueTo(*asker)) << "kept until its requester has paid it";
    EXPECT_FALSE(ads->RewardDueTo(*other));
    ads->RewardPaid();
    EXPECT_FALSE(ads->RewardDueTo(*asker));
    h.Step(5);
    EXPECT_FALSE(ads->getReward) << "the service never sets it again by itself";
}

TEST_F(AdsManagerTest, ARewardWhoseRequesterIsGonePaysNothingAndIsLogged) {
    struct Case {
        const char* what;
        bool requested;
        const char* logged;
    };
    const Case cases[] = {
        {"its screen closed", true,
         "the reward of the test reward on Scene1 arrived after its screen closed; nothing is "
         "paid"},
        {"nobody asked", false, "a rewarded advert's reward nobody asked for pays nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto advert = ads->rewardedVideoAd;
        OnNetworkThread([advert] { advert->NotifyLoaded(); });
        // A clone is destroyed in each round, so the fixture's Asker is still there to copy in the
        // next.
        SceneObject* asker = h.engine.Clone(*h.engine.FindByName("Asker"));
        if (c.requested) {
            ASSERT_TRUE(ads->ShowRewardedFor(*asker, "the test reward"));
        }
        // The requester goes before the reward is raised. In the second case it never asked, so
        // the advert earns without having been shown.
        h.engine.Destroy(asker);
        h.Step();
        OnNetworkThread([advert] { advert->NotifyEarnedReward({"coins", 1}); });
        h.Step();
        EXPECT_FALSE(ads->getReward);
        EXPECT_TRUE(h.Logged(c.logged));
        // Closing brings in a fresh advert, which the next case needs because both share one
        // service.
        OnNetworkThread([advert] { advert->NotifyClosed(); });
        h.Step(2); // the reload
    }
}

TEST_F(AdsManagerTest, ClosingAnInterstitialGoesHomeAndLoadsTheNext) {
    auto first = ads->interstitialAds;
    OnNetworkThread([first] { first->NotifyLoaded(); });
    first->Show();
    OnNetworkThread([first] { first->NotifyClosed(); });
    EXPECT_EQ(h.engine.activeScreenName(), "Scene1") << "the switch is the frame thread's";
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Start");
    EXPECT_NE(h.engine.FindByTag("Home"), nullptr);
    EXPECT_EQ(h.engine.FindComponents<AdsManager>().size(), 1u) << "the ads object survives";
    EXPECT_NE(ads->interstitialAds, first);
    EXPECT_EQ(ads->interstitialAds->state(), AdState::Loading);
}

TEST_F(AdsManagerTest, ClosingAnInterstitialWithoutAHomeScreenLogsAndStays) {
    // Undoes SetUp's write, so opening the home screen fails.
    std::filesystem::remove(h.assets.path() + "/screens/Start.json");
    auto first = ads->interstitialAds;
    // Loaded and closed with no Show between: the close alone triggers the switch and the reload.
    OnNetworkThread([first] {
        first->NotifyLoaded();
        first->NotifyClosed();
    });
    h.Step();
    EXPECT_EQ(h.engine.activeScreenName(), "Scene1");
    EXPECT_TRUE(h.Logged("cannot open screen 'Start'"));
    EXPECT_EQ(ads->interstitialAds->state(), AdState::Loading) << "the next one is on its way";
}

TEST_F(AdsManagerTest, AFailedLoadLeavesNoAdvertAndIsNotRetried) {
    ads->rewardedVideoAd->SetState(AdState::Failed);
    h.Step(10);
    EXPECT_FALSE(ads->rewardedVideoAd->IsLoaded());
    EXPECT_EQ(Flags(), std::make_pair(false, false));
    // The single load is the one from the start; ten frames after the failure added none.
    EXPECT_EQ(network.loads(AdKind::Rewarded), 1u);
}

} // namespace
} // namespace ph::test
