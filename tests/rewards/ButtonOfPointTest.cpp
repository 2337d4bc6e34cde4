// The hint and the coin rewards of a colouring scene (the shipped Scene1),
// with the advert events raised from a second thread.

#include "rewards/ButtonOfPoint.h"
#include "colouring/ColouringFixture.h"
#include "rewards/AdsManager.h"
#include "rewards/GetItemObject.h"
#include "support/ScriptedAdProvider.h"

#include <thread>

namespace ph::test {
namespace {

// Plays rewarded and interstitial adverts by hand against a seeded Scene1 and checks how
// ButtonOfPoint answers them. SetUp opens the scene with 1000 gold and looks up the AdsManager and
// one ButtonOfPoint; Raise fires an advert's events, and WatchFor strings them into one complete
// viewing. The hint tests compare the markers on screen with the grey material slots, while the
// coin tests read the gold, the flying coins and the request for the Start screen. After raising
// an event the tests step the engine before they check its effect.
class ButtonOfPointTest : public ColouringFixture {
protected:
    void SetUp() override {
        ColouringFixture::SetUp();
        SeedDatabase("Scene1", 1000);
        Open("Scene1");
        h.Step(); // the canvas cloned on start starts its behaviours
        ads = h.engine.FindComponent<AdsManager>();
        hint = h.engine.FindComponent<ButtonOfPoint>();
        ASSERT_NE(ads, nullptr);
        ASSERT_NE(hint, nullptr);
    }
    // A missing advert ends only this helper: ASSERT_NE returns from Raise, and the calling test
    // carries on with the failure recorded.
    void Raise(const std::function<void(Advert&)>& event, AdKind kind = AdKind::Rewarded) {
        // One lookup serves the whole event, so a reward and a close raised together reach the
        // same advert, even if the close leads to a new load.
        std::shared_ptr<Advert> advert = network.Latest(kind);
        ASSERT_NE(advert, nullptr);
        // Joining at once fixes the order: the event runs off the test's thread but has finished
        // before the next Step.
        std::thread([&] { event(*advert); }).join();
    }
    // An advert shown for `action` plays out: loaded, tapped, reward earned, closed.
    void WatchFor(void (ButtonOfPoint::*action)()) {
        Raise([](Advert& a) { a.NotifyLoaded(); });
        h.Step();
        (hint->*action)();
        // The reward has to come before the close, because an advert closed without one gives no
        // hint.
        Raise([](Advert& a) {
            a.NotifyEarnedReward({"coins", 1});
            a.NotifyClosed();
        });
        h.Step(); // the claim
    }
    std::vector<SceneObject*> Markers() { return h.engine.FindAllByTag("HintMarker"); }
    // The grey slots' parts, one entry per slot, where their markers belong.
    std::vector<Vec3> GreySpots() {
        // A part with two grey slots puts the same spot in the list twice, matching its two
        // markers.
        std::vector<Vec3> spots;
        for (MeshRenderer* part : h.engine.FindByTag("Scene")->GetInChildren<MeshRenderer>()) {
            for (const Material& slot : part->materials) {
                if (ColorMatch(slot.color, Color::Grey())) {
                    // Markers float one unit above the part's height: a part at y = 2 that is 3
                    // high expects them at y = 2 + 3 + 1 = 6.
                    spots.push_back(part->object().transform.position() +
                                    Vec3(0, part->bounds().size.y + 1, 0));
                }
            }
        }
        return spots;
    }
    // Order does not matter but repeats do; both lists are taken by value because b is used up
    // during the comparison.
    static bool SameSpots(std::vector<Vec3> a, std::vector<Vec3> b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (const Vec3& p : a) {
            auto it = std::find_if(b.begin(), b.end(),
                                   [&p](const Vec3& q) { return PositionMatch(p, q); });
            if (it == b.end()) {
                return false;
            }
            // A matched spot is spent, so {p, p} against {p, q} fails at the second p although the
            // sizes agree.
            b.erase(it);
        }
        return true;
    }
    std::vector<Vec3> MarkerSpots() {
        std::vector<Vec3> spots;
        for (SceneObject* m : Markers()) {
            spots.push_back(m->transform.position());
        }
        return spots;
    }
    // A failed attempt to open Start counts as well as a successful one, since both show that the
    // way home was taken.
    bool HomeRequested() {
        return h.engine.activeScreenName() == "Start" || h.Logged("cannot open screen 'Start'");
    }
    Image& HintImage() { return *hint->object().Get<Image>(); }

    // The base class, with its harness, is built before this member, so the harness's reset of the
    // services cannot remove the provider installed here.
    ScriptedAdProvider& network = ScriptedAdProvider::Install();
    AdsManager* ads = nullptr;
    ButtonOfPoint* hint = nullptr;
};

TEST_F(ButtonOfPointTest, AHintMarksExactlyTheUncolouredPartsOfTheSelectedColour) {
    Select(gm->allMaterials[1]->name);
    WatchFor(&ButtonOfPoint::WatchAdToGetTip);
    // Needed beside the next check, because SameSpots is also true for two empty lists.
    EXPECT_FALSE(Markers().empty());
    EXPECT_TRUE(SameSpots(MarkerSpots(), GreySpots()));
    EXPECT_FALSE(ads->getReward) << "claimed";
    SceneObject& layer = *h.engine.FindByTag("PointCanvas");
    for (SceneObject* m : Markers()) {
        EXPECT_EQ(m->parent(), &layer);
    }
}

TEST_F(ButtonOfPointTest, AHintWithNoColourSelectedSelectsTheFirstButtonFirst) {
    WatchFor(&ButtonOfPoint::WatchAdToGetTip);
    SceneObject* first = h.engine.FindAllByTag("ColorButton").front();
    EXPECT_TRUE(ColorMatch(first->GetFirstInChildren<Text>()->color, Color::White()));
    EXPECT_FALSE(GreySpots().empty());
    EXPECT_TRUE(SameSpots(MarkerSpots(), GreySpots()));
}

TEST_F(ButtonOfPointTest, TwoHintsMarkTwiceAndPaintingThePartRemovesBoth) {
    Select(gm->allMaterials[0]->name);
    WatchFor(&ButtonOfPoint::WatchAdToGetTip);
    h.Step();
    WatchFor(&ButtonOfPoint::WatchAdToGetTip);
    std::vector<Vec3> spots = GreySpots();
    // Each hint adds one marker per grey slot without replacing the earlier ones: 3 grey slots
    // give 6 markers.
    ASSERT_EQ(Markers().size(), 2 * spots.size());
    // Paint the part of the first grey slot; its two markers go.
    std::string name;
    std::size_t greySlots = 0;
    for (MeshRenderer* part : h.engine.FindByTag("Scene")->GetInChildren<MeshRenderer>()) {
        // The first slot alone decides which part is picked; then all its slots are counted, as
        // each grey one carries a marker from both hints. A part with 2 grey slots takes 4 markers
        // with it.
        if (name.empty() && ColorMatch(part->materials.front().color, Color::Grey())) {
            name = part->object().name;
            for (const Material& slot : part->materials) {
                greySlots += ColorMatch(slot.color, Color::Grey()) ? 1 : 0;
            }
        }
    }
    ASSERT_FALSE(name.empty());
    std::size_t before = Markers().size();
    TapPart(name);
    h.Step();
    EXPECT_EQ(Markers().size(), before - 2 * greySlots);
}

TEST_F(ButtonOfPointTest, TheTripleRewardAdds600FliesTenCoinsAndGoesHomeWithoutAnInterstitial) {
    // With an interstitial ready, the zero count further down proves that it was passed over and
    // not merely unavailable.
    Raise([](Advert& a) { a.NotifyLoaded(); }, AdKind::Interstitial);
    WatchFor(&ButtonOfPoint::WatchAdToGetThreeTimeCoins);
    EXPECT_EQ(Gold(), 1600);
    h.Step(10); // 0.17 s: every coin is shown
    GetItemObject* coins = GetItemObject::Instance(h.engine);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->object().children().size(), 10u);
    h.Step(63); // 1.2 s after the claim
    EXPECT_TRUE(HomeRequested());
    EXPECT_EQ(network.interstitialsShown, 0);
    // Gold is read again after the coins have flown, to show that the animation adds nothing to
    // the 1000 + 600 already paid.
    EXPECT_EQ(Gold(), 1600);
}

TEST_F(ButtonOfPointTest, TheSingleRewardWritesNothingAndShowsALoadedInterstitial) {
    Raise([](Advert& a) { a.NotifyLoaded(); }, AdKind::Interstitial);
    hint->GetOneGold();
    h.Step(10);
    EXPECT_EQ(GetItemObject::Instance(h.engine)->object().children().size(), 6u);
    // 10 + 62 = 72 frames, 1.2 s after the request.
    h.Step(62);
    EXPECT_EQ(network.interstitialsShown, 1);
    EXPECT_FALSE(HomeRequested()) << "the advert's close goes home";
    EXPECT_EQ(Gold(), 1000);
}

TEST_F(ButtonOfPointTest, TheSingleRewardGoesHomeAtOnceWithoutAnInterstitial) {
    hint->GetOneGold();
    // 71 frames are 1.18 s and 73 are 1.22 s, so the two checks bracket the 1.2 s delay from both
    // sides.
    h.Step(71);
    EXPECT_FALSE(HomeRequested());
    h.Step(2);
    EXPECT_TRUE(HomeRequested());
    EXPECT_EQ(network.interstitialsShown, 0);
}

TEST_F(ButtonOfPointTest, TheButtonTurnsGreyAndDeafAfterACloseUntilTheNextLoad) {
    Color design = HintImage().color;
    h.Step(3);
    EXPECT_TRUE(ColorExactlyEqual(HintImage().color, design))
        << "before the first load the design look stays";
    Raise([](Advert& a) { a.NotifyLoaded(); });
    h.Step();
    EXPECT_TRUE(ColorMatch(HintImage().color, ButtonOfPoint::ReadyYellow()));
    // The advert is shown here but only closed afterwards, so the button must lose its ready look
    // without a marker being made.
    hint->WatchAdToGetTip();
    Raise([](Advert& a) { a.NotifyClosed(); });
    h.Step(2);
    EXPECT_TRUE(ColorMatch(HintImage().color, ButtonOfPoint::NotReadyGrey()));
    EXPECT_FALSE(hint->object().Get<Button>()->enabled);
    EXPECT_TRUE(Markers().empty()) << "closed before its reward: no hint";
    Raise([](Advert& a) { a.NotifyLoaded(); }); // the reload's advert
    h.Step();
    EXPECT_TRUE(ColorMatch(HintImage().color, ButtonOfPoint::ReadyYellow()));
    EXPECT_TRUE(hint->object().Get<Button>()->enabled);
}

TEST_F(ButtonOfPointTest, TheTripleCoinButtonsShowTheAdvertsLookAndOnlyTheOneAskedIsPaid) {
    std::vector<ButtonOfPoint*> triples;
    for (ButtonOfPoint* b : h.engine.FindComponents<ButtonOfPoint>()) {
        if (b->object().name == "TripleCoinsButton") {
            triples.push_back(b);
        }
    }
    ASSERT_EQ(triples.size(), 2u) << "one on each completion panel";
    auto look = [](ButtonOfPoint* b) {
        return std::make_pair(b->object().Get<Image>()->color, b->object().Get<Button>()->enabled);
    };
    Raise([](Advert& a) { a.NotifyLoaded(); });
    h.Step();
    for (ButtonOfPoint* b : triples) {
        EXPECT_TRUE(ColorMatch(look(b).first, ButtonOfPoint::ReadyYellow()));
        EXPECT_TRUE(look(b).second);
    }
    triples[1]->WatchAdToGetThreeTimeCoins();
    Raise([](Advert& a) {
        a.NotifyEarnedReward({"coins", 1});
        a.NotifyClosed();
    });
    h.Step(2);
    // Had both buttons claimed the one reward, the gold would be 1000 + 2 * 600 = 2200.
    EXPECT_EQ(Gold(), 1600) << "paid once";
    EXPECT_EQ(triples[0]->adType(), 0);
    for (ButtonOfPoint* b : triples) {
        EXPECT_TRUE(ColorMatch(look(b).first, ButtonOfPoint::NotReadyGrey()));
        EXPECT_FALSE(look(b).second);
    }
}

// No load event is raised here, so both requests must leave adType at 0; a leftover value could
// claim a later reward for the wrong action.
TEST_F(ButtonOfPointTest, ATapWithNoAdvertLoadedDoesNothing) {
    hint->WatchAdToGetTip();
    hint->WatchAdToGetThreeTimeCoins();
    h.Step();
    EXPECT_EQ(network.rewardedShown, 0);
    EXPECT_EQ(hint->adType(), 0);
}

TEST_F(ButtonOfPointTest, TheAdsObjectIsMadeOnceForTheRun) {
    GameDatabase::PrepareScene("Scene3");
    h.engine.LoadScreen("Scene3");
    h.Step(2);
    ASSERT_EQ(h.engine.activeScreenName(), "Scene3");
    EXPECT_EQ(h.engine.FindAllByTag("AdsObject").size(), 1u);
    // The same pointer as in Scene1 shows that the object was carried over, not destroyed and made
    // again.
    EXPECT_EQ(h.engine.FindComponent<AdsManager>(), ads);
}

} // namespace
} // namespace ph::test
