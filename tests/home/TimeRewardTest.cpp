// The timed reward: three hours from "StartTime" (an absolute difference),
// 300 coins, or 900 after a rewarded advert.

#include "database/SaveFailures.h"
#include "database/StartTime.h"
#include "home/HomeFixture.h"
#include "rewards/AdsManager.h"
#include "rewards/GetItemObject.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace ph::test {
namespace {

// Drives the home screen's timed reward from a stored start time to the coins in the wallet. The
// fixture writes "StartTime" as though the wait had begun some seconds ago, so a test does that
// before it opens or reloads the screen that decides on it. Tests then collect directly or through
// a rewarded advert whose callbacks arrive on another thread, and compare wallet, store and
// labels. The later ones make the database or the store refuse a write, or leave a half-done
// collection behind, to check that coins and clock change together.
class TimeRewardTest : public HomeFixture {
protected:
    void StartedAgo(double seconds) {
        // The present is kept, the clock is moved back just long enough to read the earlier time,
        // and the present is then set again, so the screen opened afterwards sees the full
        // difference. Negative seconds move the clock forward instead: -3600 stores a start one
        // hour in the future.
        ClockReading then = Clock::Now();
        Clock::Advance(-seconds);
        ClockReading at = Clock::Now();
        KeyValueStore::SetString("StartTime", StartTime::ToText(StartTime::Encode(
                                                  at.LocalTicks(), at.utcOffsetSeconds)));
        Clock::SetFixed(then);
    }
    // Three signs have to agree: the collect buttons are found, the waiting text is not, and the
    // gift's picture is fully opaque. A screen that switched only some of them counts as not
    // available.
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

// The limit is 10800 s and includes its end: 2 h 59 min is 10740 s and still waits, 3 h is due.
// The two negative cases mirror these with a start in the future, and give the same answers
// because only the size of the difference counts.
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
        // Open is called only while the reload has left no UIManager to be found; otherwise the
        // reloaded screen itself is judged.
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
    // A fresh wallet holds 1200, so one plain collection makes 1500. Gold and the shown score are
    // checked separately because the label could lag behind the stored value.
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

TEST_F(TimeRewardTest, TheGiftShowsTheTimeLeftWhileNotDue) {
    // Looked up at each call, because the screen is reloaded between cases and the earlier object
    // is gone.
    auto left = [this] { return h.engine.GetByTag("GiftTimeLeft").Require<Text>().text; };
    // The time left is three hours less the distance to the start, in whole minutes rounded up: 46
    // min gone leaves 134 min, shown as 2 h 14 min, and 2 h 59 min 30 s leaves 30 s, shown as 1
    // min.
    struct Case {
        double secondsAgo;
        const char* left;
    } cases[] = {
        {46 * 60, "2 h 14 min"},
        {2 * 3600 + 59 * 60 + 30, "1 min"}, // a started minute counts
        {2 * 3600 + 15 * 60, "45 min"},
        {-3600, "2 h 0 min"}, // a clock set back counts as time passed
        {3 * 3600, ""},       // due: no countdown
    };
    for (const Case& c : cases) {
        StartedAgo(c.secondsAgo);
        h.engine.LoadScreen("Start");
        h.Step(2);
        if (!h.engine.FindComponent<UIManager>()) {
            Open();
        }
        EXPECT_EQ(left(), c.left) << c.secondsAgo << " s ago";
    }
    StartedAgo(46 * 60);
    h.engine.LoadScreen("Start");
    h.Step(2);
    EXPECT_EQ(h.engine.GetByTag("TextLessTime").Require<Text>().text,
              "Free coins again in 2 h 14 min");
    // From 134 min, which is 8040 s, 61 s leave 7979 s. That rounds up to 133 min, so the text
    // drops by exactly one minute.
    Clock::Advance(61);
    h.Step();
    EXPECT_EQ(left(), "2 h 13 min") << "counts down while the screen is open";
    EXPECT_EQ(UIManager::TimeLeftText(0), "0 min");
    EXPECT_EQ(UIManager::TimeLeftText(-5), "0 min");
}

TEST_F(TimeRewardTest, ACollectionRestartsTheCountdown) {
    StartedAgo(4 * 3600);
    Open();
    EXPECT_EQ(h.engine.GetByTag("GiftTimeLeft").Require<Text>().text, "");
    ui->TimeRewardButton();
    ui->GetTimeReward();
    h.Step();
    // The collection has just written a new start, so the whole three hours are left. The step
    // before gives the screen a frame to refresh its texts.
    EXPECT_EQ(h.engine.GetByTag("GiftTimeLeft").Require<Text>().text, "3 h 0 min");
    EXPECT_EQ(h.engine.GetByTag("TextLessTime").Require<Text>().text,
              "Free coins again in 3 h 0 min");
}

TEST_F(TimeRewardTest, AnAdvertRewardTheHomeScreenDidNotAskForPaysNothingHere) {
    StartedAgo(5 * 3600);
    Open();
    AdsManager& ads = *h.engine.FindComponent<AdsManager>();
    ads.getReward = true; // earned by an advert shown elsewhere, never claimed
    float x = PanelX("TimeRewardPanel");
    std::int32_t gold = Gold();
    h.Step(3);
    EXPECT_FALSE(ads.getReward) << "dropped";
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(PanelX("TimeRewardPanel"), x);
    EXPECT_TRUE(Available()) << "the timed reward is still due";
    EXPECT_TRUE(h.Logged("a rewarded advert's reward nobody asked for pays nothing"));
}

TEST_F(TimeRewardTest, TheAdvertButtonShowsALoadedAdvertAndTheRewardComesFromTheThread) {
    StartedAgo(5 * 3600);
    Open();
    AdsManager& ads = *h.engine.FindComponent<AdsManager>();
    ui->WatchAdsToGetTimeReward();
    EXPECT_EQ(network.rewardedShown, 0) << "nothing loaded: nothing shown";
    std::shared_ptr<Advert> advert = network.Latest(AdKind::Rewarded);
    // Joining at once makes the notice complete before the next press, so the test has no race of
    // its own. The press follows without a step, so the loaded state has to be visible straight
    // away. The thread holds its own shared pointer to the advert.
    std::thread([advert] { advert->NotifyLoaded(); }).join();
    ui->WatchAdsToGetTimeReward();
    EXPECT_EQ(network.rewardedShown, 1);
    EXPECT_FALSE(ads.isRewardAdLoaded);
    std::thread([advert] {
        // The advert reports an amount of 1, yet 900 coins are paid (1200 + 900 = 2100): the sum
        // is the game's own and not the advert's. It is checked after a step on the test's thread.
        advert->NotifyEarnedReward({"coins", 1});
        advert->NotifyClosed();
    }).join();
    h.Step();
    EXPECT_EQ(Gold(), 2100);
}

// [SECTION] Exactly once, across the database and the key-value store

TEST_F(TimeRewardTest, ACollectionThatCannotBeSavedPaysNothingAndStaysDue) {
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
    };
    // A directory standing at the store's temporary path makes its writes fail. StartedAgo and
    // Open need a working store, so the directory is made only after them.
    const std::string temp = KeyValueStore::FilePath() + ".tmp";
    const Case cases[] = {
        {"the preferences cannot be written", [&] { std::filesystem::create_directory(temp); },
         [&] { std::filesystem::remove(temp); }},
        {"the coins cannot be written",
         [this] {
             Sql("CREATE TRIGGER full BEFORE UPDATE ON Score BEGIN SELECT "
                 "RAISE(ABORT, 'database or disk is full'); END");
         },
         [this] { Sql("DROP TRIGGER full"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded failures are static and outlive a case; without this the count of one below
        // would include the case before.
        SaveFailures::Clear();
        StartedAgo(5 * 3600);
        Open();
        // Read afresh in each case, since the payment after the first repair stays in the
        // database: the first case starts at 1200 and the second at 1500.
        std::int32_t gold = Gold();
        std::string due = KeyValueStore::GetString("StartTime");
        c.breakIt();
        ui->GetTimeReward();
        EXPECT_EQ(Gold(), gold);
        EXPECT_EQ(Score(), std::to_string(gold));
        EXPECT_EQ(KeyValueStore::GetString("StartTime"), due) << "still due";
        EXPECT_FALSE(KeyValueStore::HasKey("PendingChange"));
        EXPECT_TRUE(Available());
        EXPECT_GT(h.engine.GetByTag("SaveFailedText").Get<Text>()->fadeAlpha(), 0.9f)
            << "said on screen";
        EXPECT_EQ(SaveFailures::All().size(), 1u);
        EXPECT_TRUE(h.Logged("cannot pay the timed reward of 300 coins: "));

        c.mendIt();
        ui->GetTimeReward();
        EXPECT_EQ(Gold(), gold + 300);
        EXPECT_FALSE(KeyValueStore::HasKey("PendingChange"));
        h.engine.LoadScreen("Start");
        h.Step(2);
        EXPECT_FALSE(Available()) << "paid once";
    }
    SaveFailures::Clear();
}

TEST_F(TimeRewardTest, ACollectionAStoppedRunLeftIsFinishedOrDroppedAtTheNextStart) {
    struct Case {
        const char* what;
        int committed; // the database's change count the stopped run left
        std::int32_t gold;
        bool dueAfter;
    };
    const Case cases[] = {{"stopped before its coins committed", 0, 1200, true},
                          {"stopped after its coins committed", 1, 1500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Paths::DataPath() + "/Scene.db");
        Sql("CREATE TABLE Score (id int, gold int, diamond int, tips int, state int)");
        Sql("INSERT INTO Score VALUES (0, " + std::to_string(c.gold) + ", 0, 0, 0)");
        // The pending change begins with the number 1, and the database's user_version tells
        // whether that change was committed. With 0 it was not: gold stays 1200 and the old start
        // time comes back, so the reward is due again. With 1 the 1500 already include the coins,
        // and only the pending note is removed.
        Sql("PRAGMA user_version = " + std::to_string(c.committed));
        StartedAgo(5 * 3600);
        std::string before = KeyValueStore::GetString("StartTime");
        // The stopped run had already restarted the clock, so the store holds the present while
        // the old text survives only inside the pending change.
        StartedAgo(0);
        KeyValueStore::SetString("PendingChange", "1 reward 300 " + before);
        Open();
        EXPECT_FALSE(KeyValueStore::HasKey("PendingChange"));
        EXPECT_EQ(Gold(), c.gold) << "never paid twice";
        EXPECT_EQ(Available(), c.dueAfter);
        EXPECT_EQ(KeyValueStore::GetString("StartTime") == before, c.dueAfter);
    }
}

TEST_F(TimeRewardTest, AnAdvertRewardWhoseCoinsCannotBeSavedIsKeptAndPaidOnTheNextTry) {
    StartedAgo(5 * 3600);
    Open();
    AdsManager& ads = *h.engine.FindComponent<AdsManager>();
    std::shared_ptr<Advert> advert = network.Latest(AdKind::Rewarded);
    std::thread([advert] { advert->NotifyLoaded(); }).join();
    ui->WatchAdsToGetTimeReward();
    Sql("CREATE TRIGGER full BEFORE UPDATE ON Score BEGIN SELECT "
        "RAISE(ABORT, 'database or disk is full'); END");
    std::thread([advert] {
        advert->NotifyEarnedReward({"coins", 1});
        advert->NotifyClosed();
    }).join();
    h.Step(30);
    EXPECT_EQ(Gold(), 1200);
    EXPECT_TRUE(ads.RewardDueTo(ui->object())) << "kept for another try";
    Sql("DROP TRIGGER full");
    h.Step(70); // a second and more
    EXPECT_EQ(Gold(), 2100);
    EXPECT_FALSE(ads.getReward);
    // Runs well past another retry, so a reward that stayed claimable after its payment would show
    // up as 3000.
    h.Step(70);
    EXPECT_EQ(Gold(), 2100) << "paid once";
    SaveFailures::Clear();
}

} // namespace
} // namespace ph::test
