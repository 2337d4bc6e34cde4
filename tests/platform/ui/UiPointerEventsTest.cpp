// Pointers over the user interface: hit order, the hit-test filter hook,
// button clicks, pointer-over-UI, cross-fades, sliders, fills and scroll views.

#include "platform/ui/UiPointerEvents.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiHitFilter.h"
#include "platform/ui/UiTestSupport.h"

#include <cmath>
#include <limits>

namespace ph::test {
namespace {

std::string TopName(Harness& h, Vec2 point) {
    UiVisual* g = UiPointerEvents::Of(h.engine).HitTop(h.engine, point);
    return g ? g->object().name : "";
}

TEST(UiEventsTest, TopmostGraphicFollowsCanvasOrderAndHierarchy) {
    Harness h;
    Engine& e = h.engine;
    // Created first, drawn last: the higher sorting order wins.
    SceneObject* front = MakeCanvas(e, "Front", 5);
    MakeBox(e, "Top", front, {400, 400}, {450, 450});
    SceneObject* canvas = MakeCanvas(e, "Main", 0);
    SceneObject* back = MakeBox(e, "Back", canvas, {0, 0}, {500, 500});
    SceneObject* overlay = MakeBox(e, "Overlay", back, {320, 320}, {340, 340});
    overlay->Add<Canvas>()->sortingOrder = 10; // nested: drawn apart, over "Later"
    MakeBox(e, "Child", back, {100, 100}, {200, 200});
    SceneObject* later = MakeBox(e, "Later", canvas, {300, 300}, {600, 600});
    MakeBox(e, "Ghost", canvas, {100, 100}, {200, 200})->Get<Image>()->catchesPointer = false;

    struct Case {
        Vec2 point;
        const char* top;
    };
    for (Case c : {Case{{150, 150}, "Child"}, Case{{50, 50}, "Back"}, Case{{350, 350}, "Later"},
                   Case{{420, 420}, "Top"}, Case{{330, 330}, "Overlay"}, Case{{700, 700}, ""},
                   Case{{500, 100}, ""}}) { // upper and right edges are outside
        EXPECT_EQ(TopName(h, c.point), c.top) << c.point.x << "," << c.point.y;
    }
    std::vector<UiVisual*> all = UiPointerEvents::Of(e).HitAll(e, {420, 420});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->object().name, "Later");
    EXPECT_EQ(all[2]->object().name, "Back");

    later->Get<Image>()->enabled = false;
    EXPECT_EQ(TopName(h, {350, 350}), "Back");
    back->Deactivate();
    EXPECT_EQ(TopName(h, {150, 150}), "");
    front->Get<Canvas>()->enabled = false;
    EXPECT_EQ(TopName(h, {420, 420}), "");
}

TEST(UiEventsTest, ReparentedCanvasesAreDrawnAndHitOnce) {
    Harness h;
    Engine& e = h.engine;
    SceneObject* holder = e.CreateObject("Holder");
    SceneObject* inner = MakeCanvas(e, "Inner", 0);
    inner->SetParent(holder, false);
    MakeBox(e, "Box", inner, {0, 0}, {100, 100});
    EXPECT_EQ(TopName(h, {50, 50}), "Box") << "a canvas under a plain object is an overlay";
    EXPECT_EQ(UiPointerEvents::Of(e).DrawList(e).size(), 1u);

    inner->SetParent(nullptr, false); // now a top-level canvas
    EXPECT_EQ(TopName(h, {50, 50}), "Box");
    EXPECT_EQ(UiPointerEvents::Of(e).DrawList(e).size(), 1u);

    SceneObject* outer = MakeCanvas(e, "Outer", 0);
    inner->SetParent(outer, false); // nested: drawn as part of the outer canvas only
    std::vector<UiDrawItem> items = UiPointerEvents::Of(e).DrawList(e);
    ASSERT_EQ(items.size(), 1u);
    Vec2 centre = Vec2(items[0].corners[0] + items[0].corners[2]) * 0.5f;
    EXPECT_EQ(UiPointerEvents::Of(e).HitAll(e, centre).size(), 1u);
}

// A hit-test filter for the mask test: refuses every point unless `allow`.
class TestMaskFilter : public Component, public UiHitFilter {
    PH_COMPONENT(TestMaskFilter)
public:
    bool allow = false;
    bool Accepts(Vec2, const Component*) const override { return allow; }
};

TEST(UiEventsTest, AMaskWhoseFilterRefusesLetsTheTapReachTheButtonBelow) {
    struct Case {
        bool allow;
        bool filterEnabled;
        int clicks;
    };
    for (Case c : {Case{false, true, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "allow " << c.allow << " enabled " << c.filterEnabled);
        Harness h;
        TypeRegistry::Register<TestMaskFilter>("TestMaskFilter")
            .Field("enabled", &TestMaskFilter::enabled)
            .Field("allow", &TestMaskFilter::allow);
        std::string mask = std::string(R"({"type": "TestMaskFilter", "allow": )") +
                           (c.allow ? "true" : "false") + R"(, "enabled": )" +
                           (c.filterEnabled ? "true" : "false") + "}";
        h.OpenFixture("Guide", R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Play", "components": [
               {"type": "UiRect", "lowerLeftOffset": [-100, -50], "upperRightOffset": [100, 50]},
               {"type": "Image"}, {"type": "Button"}]},
            {"name": "Mask", "components": [
               {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]},
               {"type": "Image", "material": "GuideRect", "color": [0, 0, 0, 0.6]}, )" +
                                   mask + "]}]}]}");
        int clicks = 0;
        h.engine.FindByName("Play")->Get<Button>()->AddListener([&clicks] { ++clicks; });
        h.Tap({540, 960});
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(TopName(h, {540, 960}), c.clicks ? "Play" : "Mask");
    }
}

TEST(UiEventsTest, PressAndReleaseOnTheSameButtonClicks) {
    Harness h;
    Engine& e = h.engine;
    SceneObject* canvas = MakeCanvas(e);
    int clicks = 0, otherClicks = 0, lockedClicks = 0;
    Button* button = MakeButton(e, "Go", canvas, {100, 100}, {300, 200}, clicks);
    MakeButton(e, "Other", canvas, {500, 100}, {700, 200}, otherClicks);
    MakeButton(e, "Locked", canvas, {100, 500}, {300, 600}, lockedClicks)->interactable = false;
    // A label inside the button takes the press for it.
    MakeBox(e, "Label", &button->object(), {150, 25}, {190, 75})->Add<Text>();

    h.Tap({200, 150});
    EXPECT_EQ(clicks, 1);
    h.Tap({110, 140}); // on the label's parent area and on the label both count
    h.Tap({100 + 160, 100 + 50});
    EXPECT_EQ(clicks, 3);

    // Held: shown pressed while over the button; released elsewhere: no click.
    e.input.PressFinger(0, {200, 150});
    h.Step();
    EXPECT_TRUE(button->pressedVisual);
    e.input.MoveFinger(0, {600, 150});
    h.Step();
    EXPECT_FALSE(button->pressedVisual);
    e.input.ReleaseFinger(0);
    h.Step();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(otherClicks, 0); // pressing elsewhere is needed to click the other

    // Away and back before release still clicks.
    e.input.PressFinger(0, {200, 150});
    h.Step();
    e.input.MoveFinger(0, {600, 150});
    h.Step();
    e.input.MoveFinger(0, {210, 160});
    h.Step();
    e.input.ReleaseFinger(0);
    h.Step();
    EXPECT_EQ(clicks, 4);

    h.Tap({200, 550});
    EXPECT_EQ(lockedClicks, 0);

    // The mouse clicks the same way.
    e.input.SetMouse({600, 150}, true);
    h.Step();
    e.input.SetMouse({600, 150}, false);
    h.Step();
    EXPECT_EQ(otherClicks, 1);
}

TEST(UiEventsTest, PointerOverUiIsKeptPerFinger) {
    Harness h;
    Engine& e = h.engine;
    SceneObject* canvas = MakeCanvas(e);
    MakeBox(e, "Panel", canvas, {0, 0}, {540, 1920});
    e.input.PressFinger(3, {100, 100});
    e.input.PressFinger(7, {900, 100});
    h.Step();
    EXPECT_TRUE(UiPointerEvents::Of(e).IsPointerOverUI(3));
    EXPECT_FALSE(UiPointerEvents::Of(e).IsPointerOverUI(7));
    EXPECT_FALSE(UiPointerEvents::Of(e).IsPointerOverUI(5)); // no such finger

    e.input.MoveFinger(3, {700, 100});
    e.input.MoveFinger(7, {200, 100});
    h.Step();
    EXPECT_FALSE(UiPointerEvents::Of(e).IsPointerOverUI(3));
    EXPECT_TRUE(UiPointerEvents::Of(e).IsPointerOverUI(7));

    e.input.ReleaseFinger(7);
    h.Step(); // the ending frame still reports the finger
    EXPECT_TRUE(UiPointerEvents::Of(e).IsPointerOverUI(7));
    h.Step();
    EXPECT_FALSE(UiPointerEvents::Of(e).IsPointerOverUI(7));

    e.input.SetMouse({10, 10}, false);
    h.Step();
    EXPECT_TRUE(UiPointerEvents::Of(e).IsMouseOverUI());
    EXPECT_TRUE(UiPointerEvents::Of(e).IsPointerOverUI(UiPointerEvents::kMousePointerId));
}

TEST(UiEventsTest, CrossFadeRunsInRealOrGameTime) {
    struct Case {
        bool ignoreTimeScale;
        float timeScale;
        float alphaAfterHalfASecond;
    };
    for (Case c : {Case{true, 0, 0.5f}, Case{false, 0, 1}, Case{false, 1, 0.5f},
                   Case{false, 0.5f, 0.75f}, Case{true, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message()
                     << "real " << c.ignoreTimeScale << " scale " << c.timeScale);
        Harness h;
        SceneObject* canvas = MakeCanvas(h.engine);
        auto* label = MakeBox(h.engine, "NoGold", canvas, {0, 0}, {10, 10})->Add<Text>();
        label->color.a = 0.8f;
        h.engine.time.timeScale = c.timeScale;
        label->CrossFadeAlpha(1, 0, true); // at once
        label->CrossFadeAlpha(0, 1, c.ignoreTimeScale);
        h.Step(30, 1.0f / 60);
        EXPECT_NEAR(label->fadeAlpha(), c.alphaAfterHalfASecond, 1e-4f);
        EXPECT_NEAR(label->drawColor().a, 0.8f * c.alphaAfterHalfASecond, 1e-4f);
        h.Step(120, 1.0f / 60);
        EXPECT_EQ(label->fadeAlpha(), c.timeScale == 0 && !c.ignoreTimeScale ? 1.0f : 0.0f);
    }

    Harness h;
    SceneObject* canvas = MakeCanvas(h.engine);
    auto* image = MakeBox(h.engine, "Tag", canvas, {0, 0}, {10, 10})->Get<Image>();
    image->CrossFadeAlpha(0, 1, true);
    h.Step(30, 1.0f / 60);
    image->CrossFadeAlpha(1, 0, true); // a new fade replaces the running one
    EXPECT_EQ(image->fadeAlpha(), 1);
    h.Step(30, 1.0f / 60);
    EXPECT_EQ(image->fadeAlpha(), 1);
    image->object().Deactivate();
    image->CrossFadeAlpha(0.25f, 2, true); // an inactive object jumps to the end
    EXPECT_EQ(image->fadeAlpha(), 0.25f);
}

TEST(UiEventsTest, SliderClampsAndFollowsDrags) {
    Harness h;
    Engine& e = h.engine;
    SceneObject* canvas = MakeCanvas(e);
    // A 1000-unit track from x = 40; the fill stretched over it.
    SceneObject* bar = &MakeRect(e, "Progress", canvas, {40, 100}, {1040, 150})->object();
    SceneObject* fill = &MakeRect(e, "Fill", bar, {0, 0}, {0, 0})->object();
    fill->Get<UiRect>()->upperRightAnchor = {1, 1};
    fill->Add<Image>();
    auto* slider = bar->Add<Slider>();
    slider->maxValue = 100;
    slider->fillRect = fill;

    struct Case {
        float set;
        bool whole;
        float value;
    };
    for (Case c :
         {Case{37.5f, false, 37.5f}, Case{150, false, 100}, Case{-5, false, 0},
          Case{std::numeric_limits<float>::quiet_NaN(), false, 0}, Case{37.6f, true, 38}}) {
        slider->wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.value) << c.set;
        EXPECT_FLOAT_EQ(fill->Get<UiRect>()->upperRightAnchor.x, c.value / 100);
    }
    slider->wholeNumbers = false;
    slider->SetValue(80);
    slider->maxValue = 50; // reading clamps against the current range
    EXPECT_EQ(slider->value(), 50);
    EXPECT_EQ(slider->normalizedValue(), 1);
    slider->maxValue = 100;

    std::vector<float> heard;
    slider->AddListener([&heard](float v) { heard.push_back(v); });
    e.input.PressFinger(0, {40 + 250, 120}); // over the fill: the press sets the value
    h.Step();
    EXPECT_FLOAT_EQ(slider->value(), 25);
    e.input.MoveFinger(0, {40 + 750, 400}); // off the bar vertically still drags
    h.Step();
    EXPECT_FLOAT_EQ(slider->value(), 75);
    e.input.MoveFinger(0, {2000, 120});
    h.Step();
    EXPECT_FLOAT_EQ(slider->value(), 100);
    e.input.ReleaseFinger(0);
    h.Step();
    EXPECT_EQ(heard, (std::vector<float>{25, 75, 100}));

    slider->interactable = false;
    h.Tap({40 + 100, 120});
    EXPECT_FLOAT_EQ(slider->value(), 100);
}

TEST(UiEventsTest, FillAmountIsClampedOnEverySet) {
    Image image;
    struct Case {
        float set, read;
    };
    for (Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1}, Case{-0.2f, 0},
                   Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{1, 1}}) {
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.read) << c.set;
    }
    image.SetFillAmount(0.75f);
    image.SetFillAmount(image.fillAmount() + 0.5f); // painting past full stays full
    EXPECT_EQ(image.fillAmount(), 1);
}

// A vertical gallery: a 1000-unit viewport at the bottom of a half-size
// screen, content 2000 units tall, top-aligned, with a button near its top
// and another below the viewport.
struct Gallery {
    Harness h;
    ScrollView* scroll = nullptr;
    UiRect* content = nullptr;
    int topClicks = 0, hiddenClicks = 0;

    Gallery() {
        Engine& e = h.engine;
        e.screenSize = {540, 960};
        SceneObject* canvas = MakeCanvas(e);
        SceneObject* view = MakeBox(e, "Scrollview", canvas, {0, 0}, {1080, 1000});
        content = MakeRect(e, "HomeScene", view, {0, 0}, {0, 0});
        content->lowerLeftAnchor = {0, 1};
        content->upperRightAnchor = {1, 1};
        content->lowerLeftOffset = {0, -2000};
        content->upperRightOffset = {0, 0};
        scroll = view->Add<ScrollView>();
        scroll->content = &content->object();
        scroll->horizontal = false;
        scroll->inertia = false;
        MakeButton(e, "Scene1", &content->object(), {100, 1800}, {500, 1950}, topClicks);
        MakeButton(e, "Scene9", &content->object(), {100, 200}, {500, 400}, hiddenClicks);
    }
    // One finger pressed at `from`, moved in `steps` frames to `to`, then lifted.
    void Drag(Vec2 from, Vec2 to, int steps = 4) {
        h.engine.input.PressFinger(0, from);
        h.Step();
        for (int i = 1; i <= steps; ++i) {
            h.engine.input.MoveFinger(0, from + (to - from) * (static_cast<float>(i) / steps));
            h.Step();
        }
        h.engine.input.ReleaseFinger(0);
        h.Step();
    }
};

TEST(UiEventsTest, DraggingAScrollViewMovesTheContentOffsetsWithinBounds) {
    Gallery g;
    // 150 pixels up on a half-size screen are 300 canvas units; sideways is ignored.
    g.Drag({200, 200}, {260, 350});
    EXPECT_EQ(g.content->upperRightOffset.x, 0);
    EXPECT_EQ(g.content->lowerLeftOffset.x, 0);
    EXPECT_NEAR(g.content->upperRightOffset.y, 300, 1e-3f);
    EXPECT_NEAR(g.content->lowerLeftOffset.y, -1700, 1e-3f);
    g.Drag({200, 200}, {200, -100}); // would leave a gap above: stops at the top
    EXPECT_NEAR(g.content->upperRightOffset.y, 0, 1e-3f);
    g.Drag({200, 100}, {200, 1500}); // far up: stops with the bottom at the bottom
    EXPECT_NEAR(g.content->upperRightOffset.y, 1000, 1e-3f);
    EXPECT_NEAR(g.content->lowerLeftOffset.y, -1000, 1e-3f);
    EXPECT_EQ(g.topClicks + g.hiddenClicks, 0);
}

TEST(UiEventsTest, AScrollingDragCancelsTheClickAndTheViewportClips) {
    Gallery g;
    // Scene1 sits at canvas y 800..950 (pixels 400..475).
    g.h.Tap({150, 440});
    EXPECT_EQ(g.topClicks, 1);
    g.Drag({150, 440}, {150, 445}); // within the threshold: still a tap
    EXPECT_EQ(g.topClicks, 2);
    g.Drag({150, 440}, {150, 490});
    EXPECT_EQ(g.topClicks, 2);
    EXPECT_NEAR(g.content->upperRightOffset.y, 100, 1e-3f);

    // Set by code (a restored position): not clamped. Scene9 now spans canvas
    // y 900..1100, across the viewport's upper edge at 1000.
    g.content->lowerLeftOffset.y = -300;
    g.content->upperRightOffset.y = 1700;
    g.h.Tap({150, 525}); // canvas y 1050: on the button, outside the viewport
    EXPECT_EQ(g.hiddenClicks, 0);
    g.h.Tap({150, 475}); // canvas y 950
    EXPECT_EQ(g.hiddenClicks, 1);
    EXPECT_EQ(g.content->upperRightOffset.y, 1700);
}

TEST(UiEventsTest, ScrollViewGlidesOnAfterAFlickWhenInertiaIsOn) {
    Gallery g;
    g.scroll->inertia = true;
    g.Drag({200, 200}, {200, 300}, 2);
    float released = g.content->upperRightOffset.y;
    EXPECT_GT(g.scroll->velocity().y, 0);
    g.h.Step(5);
    float later = g.content->upperRightOffset.y;
    EXPECT_GT(later, released);
    g.h.Step(600);
    EXPECT_EQ(g.scroll->velocity(), Vec2(0));
    EXPECT_NEAR(g.content->upperRightOffset.y, 1000,
                1e-2f); // glided to the bottom edge and stopped
}

} // namespace
} // namespace ph::test
