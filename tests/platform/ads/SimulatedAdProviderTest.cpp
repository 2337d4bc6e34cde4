// The simulated ad network, paced by frames: latency, the four modes, the
// countdown and the close button, the game's input hidden while it shows.

#include "platform/ads/SimulatedAdProvider.h"
#include "platform/ads/AdOverlay.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ph::test {
namespace {

// Drives adverts through loading, showing, earning and closing by stepping frames, with a provider
// that the fixture installs as the current one. A test calls Start first, then makes an advert,
// loads it, steps past the latency and shows it. Event handlers count into the fixture's atomics,
// since the load event arrives on a thread other than the one stepping frames. The counters run on
// for a whole test, even when it calls Start again.
constexpr const char* kUnit = "ph-app-pub-1234567890123456/1234567890";

class SimulatedAdProviderTest : public ::testing::Test {
protected:
    SimulatedAdProvider& Start(SimulatedAdProvider::Mode mode, bool viewerCloses = true) {
        SimulatedAdProvider::Settings settings;
        settings.mode = mode;
        settings.viewerCloses = viewerCloses;
        settings.houseScenes = {"Scene6"};
        settings.houseName = [](const std::string& scene) {
            return scene == "Scene6" ? "Sheep meadow" : "";
        };
        // The reference is taken before the move, because the unique_ptr is empty once the
        // provider is handed over.
        auto provider = std::make_unique<SimulatedAdProvider>(settings);
        SimulatedAdProvider& ref = *provider;
        AdProvider::Set(std::move(provider));
        return ref;
    }
    // A rewarded advert whose events are counted, with the thread they came on.
    std::shared_ptr<RewardedAd> Rewarded(const std::string& unit = kUnit) {
        auto ad = std::make_shared<RewardedAd>(unit);
        // The handlers capture the fixture itself, so the advert must not raise events after the
        // fixture is gone.
        ad->OnAdLoaded.Subscribe([this](RewardedAd&, const AdEventArgs&) {
            ++loaded;
            // One load event on the frame thread turns the flag false for good. With no event at
            // all it stays true, so it means something only next to a check of the loaded count.
            offFrameThread = offFrameThread && std::this_thread::get_id() != frameThread;
        });
        ad->OnUserEarnedReward.Subscribe([this](RewardedAd&, const AdReward&) { ++earned; });
        ad->OnAdClosed.Subscribe([this](RewardedAd&, const AdEventArgs&) { ++closed; });
        return ad;
    }
    // Turns seconds into whole frames at 60 a second, with 0.5 added to round to the nearest: 0.45
    // gives 27 frames and 0.1 gives 6.
    void Seconds(float s) { h.Step(static_cast<int>(s * 60.0f + 0.5f)); }

    Harness h;
    std::thread::id frameThread = std::this_thread::get_id();
    std::atomic<int> loaded{0}, earned{0}, closed{0};
    std::atomic<bool> offFrameThread{true};
};

TEST_F(SimulatedAdProviderTest, FillLoadsAfterTheLatencyOnTheNetworksThread) {
    Start(SimulatedAdProvider::Mode::Fill);
    auto ad = Rewarded();
    ad->LoadAd(AdRequest::Default());
    // The two waits bracket the latency: still loading after 27 frames, loaded by frame 33, which
    // is 0.55 s.
    Seconds(0.45f);
    EXPECT_FALSE(ad->IsLoaded());
    Seconds(0.1f);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(offFrameThread);
    EXPECT_TRUE(h.Logged("ads: rewarded advert loaded"));
}

TEST_F(SimulatedAdProviderTest, AWatchedRewardedAdvertEarnsThenClosesAndHidesTheGameMeanwhile) {
    Start(SimulatedAdProvider::Mode::Fill);
    auto ad = Rewarded();
    ad->LoadAd(AdRequest::Default());
    Seconds(0.6f);
    ad->Show();
    ASSERT_TRUE(AdProvider::Current().OnScreen().has_value());
    EXPECT_EQ(AdProvider::Current().OnScreen()->title, "Paint Sheep meadow next!");
    EXPECT_EQ(AdProvider::Current().OnScreen()->picture, "CaptureSprite/Scene6");
    // This finger goes down while the advert shows and stays down until after it closes, which the
    // later input checks depend on.
    h.engine.input.PressFinger(0, {200, 200});
    h.Step();
    EXPECT_EQ(h.engine.input.touchCount(), 0) << "the game gets no input";
    // With the single step above this makes 295 frames, about 4.92 s, just short of the reward.
    // The next 12 frames bring it, and 18 more see the advert closed by the simulated viewer.
    Seconds(4.9f);
    EXPECT_EQ(earned, 0);
    Seconds(0.2f);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(closed, 0);
    Seconds(0.3f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ad->state(), AdState::Closed);
    EXPECT_FALSE(AdProvider::Current().OnScreen().has_value());
    h.engine.input.MoveFinger(0, {210, 200});
    h.Step();
    EXPECT_EQ(h.engine.input.touchCount(), 0) << "a finger from the advert stays hidden";
    h.engine.input.ReleaseFinger(0);
    h.Step();
    // A new press after the release reaches the game again, so hiding is tied to the old finger
    // and does not outlast it.
    h.engine.input.PressFinger(1, {200, 200});
    h.Step();
    EXPECT_EQ(h.engine.input.touchCount(), 1);
}

TEST_F(SimulatedAdProviderTest, TheCloseButtonBeforeTheCountdownEndsEarnsNothing) {
    // The simulated viewer is turned off, so the tap is what closes the advert here.
    Start(SimulatedAdProvider::Mode::Fill, false);
    auto ad = Rewarded();
    ad->LoadAd(AdRequest::Default());
    Seconds(0.6f);
    ad->Show();
    Seconds(2);
    Rect close = AdLayout::CloseButton(h.engine.screenSize);
    h.Tap(close.center());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 0);
    EXPECT_TRUE(h.Logged("closed before its reward"));
}

TEST_F(SimulatedAdProviderTest, ModesSkipNoneAndFail) {
    Start(SimulatedAdProvider::Mode::Skip);
    auto skipped = Rewarded();
    skipped->LoadAd(AdRequest::Default());
    Seconds(0.6f);
    skipped->Show();
    Seconds(6);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 0);

    Start(SimulatedAdProvider::Mode::None);
    auto offline = Rewarded();
    offline->LoadAd(AdRequest::Default());
    Seconds(10);
    // In this mode a load neither succeeds nor fails: ten seconds on, far beyond the latency, it
    // is still pending.
    EXPECT_EQ(offline->state(), AdState::Loading);

    Start(SimulatedAdProvider::Mode::Fail);
    // Made without the fixture's handlers, so it adds nothing to the counters and is judged by its
    // state.
    auto failing = std::make_shared<InterstitialAd>(kUnit);
    failing->LoadAd(AdRequest::Default());
    Seconds(1);
    EXPECT_EQ(failing->state(), AdState::Failed);
    EXPECT_TRUE(h.Logged("ads: loading the interstitial advert failed (--ads fail)"));
    failing->Show();
    EXPECT_FALSE(AdProvider::Current().OnScreen().has_value());
    EXPECT_EQ(loaded, 1) << "only the skipped advert loaded";
}

TEST_F(SimulatedAdProviderTest, AMalformedUnitIdentifierIsRefused) {
    Start(SimulatedAdProvider::Mode::Fill);
    for (const char* bad : {"ph-app-pub-123/1234567890", "ca-app-pub-1234567890123456/1234567890",
                            "ph-app-pub-1234567890123456-1234567890", ""}) {
        EXPECT_FALSE(SimulatedAdProvider::IsWellFormedUnitId(bad)) << bad;
    }
    EXPECT_TRUE(SimulatedAdProvider::IsWellFormedUnitId(kUnit));
    // Fill mode would load a well-formed unit, so the failure comes from the identifier alone.
    auto ad = Rewarded("ph-app-pub-123/1234567890");
    ad->LoadAd(AdRequest::Default());
    Seconds(1);
    EXPECT_EQ(ad->state(), AdState::Failed);
    // Exactly one error is expected, and the assert also guards the indexing below.
    ASSERT_EQ(h.errors().size(), 1u);
    EXPECT_EQ(h.errors()[0],
              "ads: the rewarded ad unit identifier 'ph-app-pub-123/1234567890' is malformed: "
              "expected 'ph-app-pub-' followed by a 16-digit publisher number, '/' and a "
              "10-digit unit number; the advert stays unloaded");
}

} // namespace
} // namespace ph::test
