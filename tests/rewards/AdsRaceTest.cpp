// Advert events raced against the frame loop (run under ThreadSanitizer by
// tools/test.sh): a second thread plays the ad network through thousands of
// advert lives while the frame thread shows, claims and reloads; every reward
// earned is paid exactly once.

#include "platform/core/TypeRegistry.h"
#include "rewards/AdsManager.h"
#include "support/GameHarness.h"
#include "support/ScriptedAdProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ph::test {
namespace {

// A consumer of the polling protocol: claims every reward and shows the
// rewarded advert as soon as it is loaded.
class GreedyViewer : public Behaviour {
    PH_COMPONENT(GreedyViewer)
public:
    void OnUpdate() override {
        AdsManager& ads = engine().GetByTag("AdsObject").Require<AdsManager>();
        // The claim comes first, as in ButtonOfPoint: a reward earned before
        // the next advert shows is claimed before that one can earn another
        // (the flag holds one reward).
        if (ads.RewardDueTo(object())) {
            ads.RewardPaid();
            ++paid;
        }
        if (ads.isRewardAdLoaded) {
            ads.ShowRewardedFor(object(), "the race");
        }
        looks += ads.didRewardAdClose ? 1 : 0; // read as the advert button does
    }
    int paid = 0;
    long looks = 0;
};

TEST(AdsRaceTest, TenThousandAdvertEventsRacedAgainstTheFrameLoopPayEveryEarnedRewardOnce) {
    GameHarness h;
    ScriptedAdProvider& network = ScriptedAdProvider::Install();
    TypeRegistry::Register<GreedyViewer>("GreedyViewer");
    h.OpenFixture("Scene1", R"({"objects": [
      {"name": "Ads", "tag": "AdsObject", "keptAcrossScreens": true,
       "components": [{"type": "AdsManager"}]},
      {"name": "Viewer", "components": [{"type": "GreedyViewer"}]}]})");

    constexpr int kEvents = 10000;
    std::atomic<int> raised{0}, earned{0};
    std::atomic<bool> done{false};
    std::thread sdk([&] {
        std::shared_ptr<Advert> last;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (raised < kEvents && std::chrono::steady_clock::now() < deadline) {
            std::shared_ptr<Advert> advert = network.Latest(AdKind::Rewarded);
            if (!advert || advert == last) {
                std::this_thread::yield(); // the reload is the frame thread's
                continue;
            }
            if (advert->state() == AdState::Loading) {
                advert->NotifyLoaded();
                ++raised;
            }
            if (advert->state() == AdState::Showing) {
                // Every third advert is closed before its reward.
                if (raised % 3 != 0) {
                    advert->NotifyEarnedReward({"coins", 1});
                    ++earned;
                    ++raised;
                }
                advert->NotifyClosed();
                ++raised;
                last = advert;
            }
            std::this_thread::yield();
        }
        done = true;
    });
    int frames = 0;
    while (!done) {
        h.Step();
        ++frames;
    }
    sdk.join();
    h.Step(3); // the last claim
    GreedyViewer* viewer = h.engine.FindComponent<GreedyViewer>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_GE(raised.load(), kEvents);
    EXPECT_EQ(viewer->paid, earned.load());
    EXPECT_GE(earned.load(), kEvents / 4);
    std::printf("[ race ] %d events (%d rewards earned, %d paid) over %d frames\n", raised.load(),
                earned.load(), viewer->paid, frames);
}

} // namespace
} // namespace ph::test
