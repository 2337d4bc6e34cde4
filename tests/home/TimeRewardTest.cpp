// The timed reward: three hours from "StartTime" (an absolute difference),
// 300 coins, or 900 after a rewarded advert.

#include "database/StartTime.h"
#include "home/HomeFixture.h"
#include "rewards/AdsManager.h"
#include "rewards/GetItemObject.h"

#include <thread>

namespace ph::test {
namespace {

class TimeRewardTest : public HomeFixture {
protected:
    void StartedAgo(double seconds) {
        ClockReading then = Clock::Now();
        Clock::Advance(-seconds);
        ClockReading at = Clock::Now();
        KeyValueStore::SetString("StartTime", StartTime::ToText(StartTime::Encode(
                                                  at.LocalTicks(), at.utcOffsetSeconds)));
        Clock::SetFixed(then);
    }
    bool Available() {
        return h.engine.FindByTag("GetCoinButtons") != nullptr &&
               h.engine.FindByTag("TextLessTime") == nullptr &&
               h.engine.GetByTag("TimeRewardTag").Get<Image>()->fadeAlpha() == 1;
    }
    std::size_t CoinsFlying() {
        return GetItemObject::Instance(h.engine)->object().children().size();
    }
};

TEST_F(TimeRewardTest, TheFirstStartWritesTheClockAndOffersNothing) {
    Open();
    EXPECT_TRUE(KeyValueStore::HasKey("StartTime"));
    EXPECT_FALSE(Available());
    EXPECT_EQ(h.engine.FindByTag("GetCoinButtons"), nullptr);
    EXPECT_EQ(h.engine.GetByTag("TimeRewardTag").Get<Image>()->fadeAlpha(), 0);
}

TEST_F(TimeRewardTest, ThreeHoursToTheSecondAndAClockSetBack) {
    struct Case {
        double secondsAgo;
        bool available;
    } cases[] = {{2 * 3600 + 59 * 60, false},
                 {3 * 3600, true},
                 {-3 * 3600, true},
                 {-(2 * 3600 + 59 * 60), false}};
    for (const Case& c : cases) {
        StartedAgo(c.secondsAgo);
        std::string stored = KeyValueStore::GetString("StartTime");
        h.engine.LoadScreen("Start");
        h.Step(2);
        if (!h.engine.FindComponent<UIManager>()) {
            Open();
        }
        EXPECT_EQ(Available(), c.available) << c.secondsAgo << " s ago";
        EXPECT_EQ(KeyValueStore::GetString("StartTime"), stored) << "deciding writes nothing";
    }
}

TEST_F(TimeRewardTest, TheSingleCollectionPays300FliesSixCoinsAndRestartsTheClock) {
    StartedAgo(4 * 3600);
    Open();
    ASSERT_TRUE(Available());
    float x = PanelX("TimeRewardPanel");
    ui->TimeRewardButton();
    h.engine.input.SetMouse({300, 700}, false);
    ui->GetTimeReward();
    EXPECT_EQ(Gold(), 1500);
    EXPECT_EQ(Score(), "1500");
    EXPECT_EQ(PanelX("TimeRewardPanel"), x);
    h.Step(10);
    EXPECT_EQ(CoinsFlying(), 6u);
    EXPECT_FALSE(Available());
    EXPECT_NE(h.engine.FindByTag("TextLessTime"), nullptr);
    h.engine.LoadScreen("Start");
    h.Step(2);
    EXPECT_FALSE(Available()) << "three hours from the collection";
}

TEST_F(TimeRewardTest, APendingAdvertRewardIsPaidAsTheTripleTimedReward) {
    Open();
    AdsManager& ads = *h.engine.FindComponent<AdsManager>();
    ads.getReward = true; // earned elsewhere, never claimed
    float x = PanelX("TimeRewardPanel");
    h.Step();
    EXPECT_FALSE(ads.getReward);
    EXPECT_EQ(Gold(), 2100);
    EXPECT_EQ(PanelX("TimeRewardPanel"), x - 1080) << "slid left even though it was closed";
    h.Step(10);
    EXPECT_EQ(CoinsFlying(), 10u);
    h.Step(5);
    EXPECT_EQ(Gold(), 2100) << "paid once";
}

TEST_F(TimeRewardTest, TheAdvertButtonShowsALoadedAdvertAndTheRewardComesFromTheThread) {
    StartedAgo(5 * 3600);
    Open();
    AdsManager& ads = *h.engine.FindComponent<AdsManager>();
    ui->WatchAdsToGetTimeReward();
    EXPECT_EQ(network.rewardedShown, 0) << "nothing loaded: nothing shown";
    std::shared_ptr<Advert> advert = network.Latest(AdKind::Rewarded);
    std::thread([advert] { advert->NotifyLoaded(); }).join();
    ui->WatchAdsToGetTimeReward();
    EXPECT_EQ(network.rewardedShown, 1);
    EXPECT_FALSE(ads.isRewardAdLoaded);
    std::thread([advert] {
        advert->NotifyEarnedReward({"coins", 1});
        advert->NotifyClosed();
    }).join();
    h.Step();
    EXPECT_EQ(Gold(), 2100);
}

} // namespace
} // namespace ph::test
