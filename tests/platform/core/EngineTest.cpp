// When the engine next needs a frame: at once while anything moves or waits
// for a frame, else at its nearest timer, else only for input.

#include "platform/3d/ParticleEffect.h"
#include "platform/ads/AdProvider.h"
#include "platform/core/Behaviour.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace ph::test {
namespace {

// Runs the engine to a known idle point, arranges one source of activity, lets a 0.1 s frame pass
// and compares SecondsUntilFrameNeeded with the expected wait. Zero asks for a frame at once, a
// finite number is the nearest timer, and infinity means that no timer is pending. Timers supplies
// the waiting routines, and ShowingProvider an advert whose progress stays where the case put it.
// The last test covers work posted through handOff, which has to wake a sleeping loop as well as
// ask for a frame.
class Timers : public Behaviour {
    PH_COMPONENT(Timers)
public:
    Routine Game(float s) { co_await WaitSeconds(s); }
    Routine Real(float s) { co_await WaitRealSeconds(s); }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
        }
    }
};

// An advert on screen, `elapsed` seconds into its countdown of 5.
class ShowingProvider : public AdProvider {
public:
    explicit ShowingProvider(float elapsed) {
        advert_.seconds = 5;
        // With 1 of 5 seconds gone the advert is still counting and needs every frame; with 5 of 5
        // gone only a tap can change it, so no frame is due.
        advert_.elapsed = elapsed;
    }
    void Initialize(std::function<void()> onComplete) override { onComplete(); }
    void Load(std::shared_ptr<Advert>) override {}
    void Show(std::shared_ptr<Advert>) override {}
    std::optional<AdOnScreen> OnScreen() const override { return advert_; }

private:
    AdOnScreen advert_;
};

constexpr float kNever = std::numeric_limits<float>::infinity();

TEST(EngineTest, TheNextFrameIsNeededAtOnceWhileAnythingMovesElseAtTheNearestTimer) {
    struct Case {
        const char* what;
        std::function<void(Harness&, Timers&)> arrange;
        // A negative value marks a behaviour that is not yet started, which is checked before and
        // after its first frame instead.
        float due; // seconds after the frame that follows the arrangement
    };
    const std::vector<Case> cases = {
        {"nothing", [](Harness&, Timers&) {}, kNever},
        {"a game-time wait", [](Harness&, Timers& t) { t.StartRoutine(t.Game(2.0f)); }, 1.9f},
        {"a game-time wait at half speed",
         [](Harness& h, Timers& t) {
             h.engine.time.timeScale = 0.5f;
             // Of the 2 s, 1.95 s of game time are left after the frame, which take 1.95 / 0.5 =
             // 3.9 real seconds.
             t.StartRoutine(t.Game(2.0f));
         },
         3.9f}, // 0.05 s of game time passed in the 0.1 s frame
        {"game time standing still",
         [](Harness& h, Timers& t) {
             h.engine.time.timeScale = 0;
             // At scale 0 the wait gets no nearer, so it must count as no timer at all.
             t.StartRoutine(t.Game(2.0f));
         },
         kNever},
        {"the nearer of two waits",
         [](Harness&, Timers& t) {
             t.StartRoutine(t.Game(5.0f));
             // After the frame 4.9 s and 0.4 s are left. The later wait is started first, so
             // taking the first timer instead of the nearest would fail.
             t.StartRoutine(t.Real(0.5f));
         },
         0.4f},
        {"a routine each frame", [](Harness&, Timers& t) { t.StartRoutine(t.EveryFrame()); }, 0},
        {"a finger held",
         [](Harness& h, Timers&) {
             h.engine.input.PressFinger(0, {10, 10});
         },
         0},
        {"the mouse button held",
         [](Harness& h, Timers&) {
             h.engine.input.SetMouse({10, 10}, true);
         },
         0},
        {"a tween running",
         [](Harness& h, Timers& t) {
             // Must still be running after the 0.1 s frame that follows, or the case would measure
             // an idle engine.
             Tweens::Of(h.engine).MovePosition(t.object(), {1, 0, 0}, 1.0f, Ease::Linear);
         },
         0},
        {"a fade running",
         [](Harness& h, Timers&) {
             SceneObject* o = h.engine.CreateObject("Faded");
             o->Add<Image>()->CrossFadeAlpha(0, 1, true);
         },
         0},
        {"particles playing",
         [](Harness& h, Timers&) {
             SceneObject* o = h.engine.CreateObject("Sparks");
             o->Add<ParticleEffect>()->Play();
         },
         0},
        {"an advert counting down",
         [](Harness&, Timers&) { AdProvider::Set(std::make_unique<ShowingProvider>(1)); }, 0},
        {"an advert waiting to be closed",
         [](Harness&, Timers&) { AdProvider::Set(std::make_unique<ShowingProvider>(5)); }, kNever},
        {"a behaviour not yet started",
         [](Harness& h, Timers&) { h.engine.CreateObject("Late")->Add<Timers>(); }, -1},
    };
    for (const Case& c : cases) {
        Harness h;
        Timers& timers = *h.engine.CreateObject("Timers")->Add<Timers>();
        // Starts Timers itself, so that in the last case the added behaviour is the one still
        // waiting for its start.
        h.Step();
        c.arrange(h, timers);
        if (c.due < 0) {
            // Started by the next frame; then it needs none.
            EXPECT_EQ(h.engine.SecondsUntilFrameNeeded(), 0) << c.what;
            h.Step(1, 0.1f);
            EXPECT_EQ(h.engine.SecondsUntilFrameNeeded(), kNever) << c.what << ", started";
            // Skips the provider reset below, which this case does not need because it sets none.
            continue;
        }
        h.Step(1, 0.1f);
        // Infinity needs an exact comparison: infinity minus infinity is NaN, which is within no
        // tolerance.
        if (std::isinf(c.due)) {
            EXPECT_EQ(h.engine.SecondsUntilFrameNeeded(), kNever) << c.what;
        } else {
            EXPECT_NEAR(h.engine.SecondsUntilFrameNeeded(), c.due, 1e-4f) << c.what;
        }
        // The provider is set statically and belongs to no Harness, so it is cleared to keep one
        // case's advert out of the next.
        AdProvider::Set(nullptr);
    }
}

// Work posted from another thread needs a frame, and wakes whoever sleeps.
TEST(EngineTest, WorkHandedOffNeedsAFrameAndWakesTheSleeper) {
    Harness h;
    h.Step();
    int wakes = 0;
    h.engine.handOff.SetWake([&] { ++wakes; });
    h.engine.handOff.Post([] {});
    // The wake comes from within Post, before any frame has run; a sleeping loop could not notice
    // the work otherwise.
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(h.engine.SecondsUntilFrameNeeded(), 0);
    // One frame takes the posted work off the queue, and the engine is idle again.
    h.Step();
    EXPECT_EQ(h.engine.SecondsUntilFrameNeeded(), kNever);
}

} // namespace
} // namespace ph::test
