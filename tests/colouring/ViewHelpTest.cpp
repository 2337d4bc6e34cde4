// The painting screen's ways round the model and what it shows of what is
// left, on the small model (Scene1) at a phone's 9:16: the find button frames
// the nearest part left, fit goes back to the start, the hint frames its
// markers, which keep their size on the screen; the palette's counts, rings
// and scroll fade; and the finished herd framed above the card, shown on the
// whole screen by the view button.

#include "ColouringFixture.h"

#include "colouring/FinishedView.h"
#include "colouring/PaletteCues.h"
#include "platform/3d/Camera.h"
#include "platform/ViewFraming.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollView.h"
#include "rewards/ButtonOfPoint.h"

namespace ph::test {
namespace {

// The screen box of a set of world points seen by the main camera.
struct ScreenBox {
    // The corners start the wrong way round, so the first point added sets both of them.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    bool behind = false;
    void Add(const Camera& camera, const Vec3& world) {
        Vec3 s = camera.WorldToScreenPoint(world);
        // Once set, the flag stays: the projection of a point at or before the near plane says
        // nothing about where it is seen, so a single such point makes Inside() fail.
        behind = behind || s.z <= camera.nearClipPlane;
        lo = glm::min(lo, Vec2(s));
        hi = glm::max(hi, Vec2(s));
    }
    // Half a pixel of slack on each side takes up rounding in the projection, so a box that just
    // touches the edge still counts as inside.
    bool Inside(const Rect& r) const {
        return !behind && lo.x >= r.x - 0.5f && lo.y >= r.y - 0.5f && hi.x <= r.max().x + 0.5f &&
               hi.y <= r.max().y + 0.5f;
    }
    Vec2 size() const { return hi - lo; }
};

class ViewHelpTest : public ColouringFixture {
protected:
    // The size is set before a test opens its scene, so the starting view is fitted to 540 x 960.
    // Opening is left to the tests, as they seed different rows first.
    void SetUp() override {
        ColouringFixture::SetUp();
        h.engine.screenSize = {540, 960};
    }
    // Clicks the button component directly, without a tap through the screen, so whatever lies
    // over the button plays no part. The assertion leaves only this helper, not the calling test.
    void Press(const std::string& name) {
        SceneObject* o = h.engine.FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        o->Get<Button>()->Click();
    }
    // Looked up again at each call, so no reference is kept across an Open().
    Camera& MainCamera() { return *Camera::Main(h.engine); }
    ViewFraming& Framing() { return *ViewFraming::OfMain(h.engine); }
    // Projects the mesh's own vertices rather than the corners of its bounds, which gives a tight
    // box. It holds for the camera as it stands at the call, so a test takes one before a move and
    // another after it.
    ScreenBox BoxOf(const std::string& part) {
        ScreenBox box;
        const MeshRenderer* r = Part(part);
        for (const Vec3& v : r->mesh->vertices) {
            box.Add(MainCamera(), r->object().transform.TransformPoint(v));
        }
        return box;
    }
    ScreenBox BoxOfHerd(SceneObject& root) {
        ScreenBox box;
        for (MeshRenderer* r : root.GetInChildren<MeshRenderer>()) {
            for (const Vec3& v : r->mesh->vertices) {
                box.Add(MainCamera(), r->object().transform.TransformPoint(v));
            }
        }
        return box;
    }
    // Looks only at the button's direct children. The "(none)" makes a missing counter show up as
    // a plain mismatch in the test's output.
    std::string LeftCount(const std::string& material) {
        SceneObject* b = ButtonFor(material);
        for (SceneObject* child : b->children()) {
            if (child->name == PaletteCues::kLeftCount) {
                return child->Get<Text>()->text;
            }
        }
        return "(none)";
    }
    // Unlike LeftCount, this searches the images of the whole button, so it does not depend on how
    // deep the ring hangs.
    bool RingShown(const std::string& material) {
        for (Image* image : ButtonFor(material)->GetInChildren<Image>()) {
            if (image->object().name == PaletteCues::kRing) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ViewHelpTest, FindFramesTheNearestPartLeftAndFitGoesBack) {
    SeedDatabase("Scene1", 1000, {{0, "FrontLegs", "Hoof", 1}});
    Open("Scene1");
    ASSERT_TRUE(Framing().start());
    struct Case {
        const char* select; // "" for none
        const char* framed; // the part expected in the view's middle
    };
    const Case cases[] = {
        {"Eye", "Eyes"},
        {"Hoof", "BackLegs"}, // the front legs are painted
        {"Tail", "O'Brien's tail"},
    };
    // The cases share one opened scene. The fit at the end of each brings the camera back, so the
    // next "before" box is again measured from the starting view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        Select(c.select);
        ScreenBox before = BoxOf(c.framed);
        Press("FindButton");
        // 60 steps make a second. Looking half way shows that the camera glides to the part
        // instead of jumping there.
        h.Step(18); // 0.3 s: on its way
        EXPECT_TRUE(Framing().moving());
        h.Step(18); // 0.6 s: there
        EXPECT_FALSE(Framing().moving()) << "the move takes at most 0.6 s";
        ScreenBox after = BoxOf(c.framed);
        Rect area = Framing().FreeArea();
        EXPECT_TRUE(after.Inside(area));
        // The longer sides are compared, because a part may be wide or tall: one 40 pixels long
        // before must be more than 60 after.
        EXPECT_GT(std::max(after.size().x, after.size().y),
                  1.5f * std::max(before.size().x, before.size().y))
            << "zoomed in on it";
        // The middle of the free area is meant, not that of the screen, since the interface covers
        // some of it. A tenth of the area's size either way is allowed.
        Vec2 middle = (after.lo + after.hi) * 0.5f;
        EXPECT_NEAR(middle.x, area.center().x, area.width * 0.1f);
        EXPECT_NEAR(middle.y, area.center().y, area.height * 0.1f);
        EXPECT_GE(MainCamera().object().transform.position().y, 5.0f) << "in the orbit band";

        Press("FitButton");
        h.Step(36);
        // Position and field of view are both compared, as a view can be zoomed by the field of
        // view alone while the camera stays where it is.
        const ViewFraming::Pose& start = *Framing().start();
        EXPECT_LT(glm::distance(MainCamera().object().transform.position(), start.position), 1e-3f);
        EXPECT_NEAR(MainCamera().fieldOfView, start.fieldOfView, 1e-3f);
    }
}

TEST_F(ViewHelpTest, FindWithNoColourSelectedFramesAnUnpaintedPart) {
    SeedDatabase("Scene1");
    Open("Scene1");
    Press("FindButton");
    h.Step(36);
    // Some white part now fills a good share of the view.
    Rect area = Framing().FreeArea();
    bool framed = false;
    // Which part is nearest is left open: one of the six, wholly in view and wider than a quarter
    // of the free area, is enough.
    for (const char* part : {"Body", "Head", "Eyes", "FrontLegs", "BackLegs", "O'Brien's tail"}) {
        ScreenBox box = BoxOf(part);
        framed = framed || (box.Inside(area) && box.size().x > area.width * 0.25f);
    }
    EXPECT_TRUE(framed);
}

TEST_F(ViewHelpTest, AHintFramesItsMarkersWhichKeepTheirSizeOnTheScreen) {
    SeedDatabase("Scene1");
    Open("Scene1");
    Select("Hoof");
    h.engine.FindByName("Point")->Get<ButtonOfPoint>()->GivePoint();
    // 40 steps are about 0.67 s, longer than the 0.6 s a move may take, so the boxes below are
    // measured with the camera at rest.
    h.Step(40);
    std::vector<SceneObject*> markers = h.engine.FindByTag("PointCanvas")->children();
    ASSERT_EQ(markers.size(), 2u); // one over each pair of legs
    Rect area = Framing().FreeArea();
    EXPECT_TRUE(BoxOf("FrontLegs").Inside(area));
    EXPECT_TRUE(BoxOf("BackLegs").Inside(area));
    // Measures 200 of the marker's own units, scaled to the world, from its foot along the
    // camera's up direction, and gives their length in screen pixels. The camera's up is used so
    // that a tilted view does not shorten the result.
    auto markerHeight = [&](SceneObject& marker) {
        Vec3 foot = marker.transform.position();
        Vec3 top =
            foot + MainCamera().object().transform.up() * (200 * marker.transform.worldScale().y);
        Vec3 a = MainCamera().WorldToScreenPoint(foot), b = MainCamera().WorldToScreenPoint(top);
        return glm::distance(Vec2(a), Vec2(b));
    };
    for (SceneObject* marker : markers) {
        EXPECT_TRUE(
            area.Contains(Vec2(MainCamera().WorldToScreenPoint(marker->transform.position()))));
    }
    float framed = markerHeight(*markers[0]);
    // 6 % of the screen's height is 57.6 pixels, give or take 5.8.
    EXPECT_NEAR(framed, 0.06f * 960, 0.06f * 960 * 0.1f);
    // Set directly, without a framing move. A narrower field of view enlarges what is seen, so the
    // height holds only if the step below lets the markers shrink to match.
    MainCamera().fieldOfView = 18; // zoomed well in
    h.Step();
    EXPECT_NEAR(markerHeight(*markers[0]), framed, framed * 0.05f);
}

TEST_F(ViewHelpTest, ThePaletteCountsPartsLeftRingsDarkSwatchesAndShowsItScrolls) {
    SeedDatabase("Scene1");
    Open("Scene1");
    h.Step();
    // Parts are counted, not slots: PigPink fills three slots, two on Body and one on Head, and
    // the count is 2.
    EXPECT_EQ(LeftCount("PigPink"), "2"); // Body and Head
    EXPECT_EQ(LeftCount("Hoof"), "2");
    EXPECT_EQ(LeftCount("Eye"), "1");
    Select("PigPink");
    TapPart("Body");
    h.Step();
    EXPECT_EQ(LeftCount("PigPink"), "1") << "a grey slot is still left";
    EXPECT_TRUE(RingShown("Eye"));  // #0f0d14
    EXPECT_TRUE(RingShown("Hoof")); // #4d3324
    EXPECT_FALSE(RingShown("PigPink"));
    EXPECT_FALSE(h.engine.FindByName(PaletteCues::kScrollFade)) << "five buttons fit";

    SeedDatabase("Scene2");
    Open("Scene2");
    h.Step();
    EXPECT_TRUE(h.engine.FindByName(PaletteCues::kScrollFade)) << "buttons lie beyond the right";
    // 5000 is far more than the screen's width, so the scroll is meant to reach the end however
    // long the row of buttons is.
    h.engine.FindByName("Scrollview")->Get<ScrollView>()->ScrollBy({-5000, 0});
    h.Step();
    EXPECT_FALSE(h.engine.FindByName(PaletteCues::kScrollFade)) << "scrolled to the end";

    // Turned to landscape the palette runs down the right side and scrolls
    // down: the fade lies across its lower end.
    h.engine.screenSize = {960, 540};
    SeedDatabase("Scene2");
    Open("Scene2");
    h.Step(2);
    SceneObject* fade = h.engine.FindByName(PaletteCues::kScrollFade);
    ASSERT_NE(fade, nullptr) << "buttons lie below the palette's end";
    // Corner 0 is the lower left and corner 2 the upper right, with y growing upwards. The fade
    // must share the palette's lower edge and both sides, yet cover less than half its height.
    Vec3 view[4], cue[4];
    h.engine.FindByName("Scrollview")->Get<UiRect>()->GetWorldCorners(view);
    fade->Get<UiRect>()->GetWorldCorners(cue);
    EXPECT_NEAR(cue[0].y, view[0].y, 1);
    EXPECT_NEAR(cue[0].x, view[0].x, 1);
    EXPECT_NEAR(cue[2].x, view[2].x, 1);
    EXPECT_LT(cue[2].y - cue[0].y, 0.5f * (view[2].y - view[0].y));
    // The sign differs from the portrait case: the content moves up to show what lies below, where
    // before it moved left to show what lies to the right.
    h.engine.FindByName("Scrollview")->Get<ScrollView>()->ScrollBy({0, 5000});
    h.Step();
    EXPECT_FALSE(h.engine.FindByName(PaletteCues::kScrollFade)) << "scrolled to the end";
}

TEST_F(ViewHelpTest, TheFinishedHerdStaysFramedAboveTheCardAndViewShowsItAlone) {
    std::vector<SceneRow> rows;
    const char* slots[][2] = {{"Body", "PigPink"},  {"Body", "PigPink"},
                              {"Head", "PigPink"},  {"Head", "Snout"},
                              {"Eyes", "Eye"},      {"FrontLegs", "Hoof"},
                              {"BackLegs", "Hoof"}, {"O'Brien's tail", "Tail"}};
    // The eight rows cover all slots of the model, so the scene opens already finished and goes
    // straight to its celebration.
    for (int i = 0; i < 8; ++i) {
        rows.push_back({i, slots[i][0], slots[i][1], 1});
    }
    SeedDatabase("Scene1", 1000, rows);
    Open("Scene1");
    h.Step(40); // celebrated, and framed
    ASSERT_TRUE(gm->celeParticlesOrNot);
    SceneObject* herd = gm->animalsAnimation.get();
    ASSERT_NE(herd, nullptr);
    Rect area = Framing().FreeArea();
    SceneObject* card = nullptr;
    for (SceneObject* cover : h.engine.FindAllByTag(ViewFraming::kCoverTag)) {
        if (cover->name == "Card") {
            Vec3 corners[4];
            cover->Get<UiRect>()->GetWorldCorners(corners);
            // Only a card lying wholly between the screen's left and right edges is taken. Corner
            // 1 is its upper left, and that height must not rise above the lower edge of the free
            // area.
            if (corners[0].x >= 0 && corners[2].x <= 540) {
                card = cover;
                EXPECT_LE(corners[1].y, area.y + 0.5f) << "the free view lies above the card";
            }
        }
    }
    ASSERT_NE(card, nullptr) << "the card is on the screen";
    auto depth = [&] { return MainCamera().WorldToScreenPoint(herd->transform.position()).z; };
    const float framedDepth = depth();
    // Ten looks, 8 seconds apart, follow the herd through 80 seconds of turning. The area measured
    // before the loop is used throughout, so the herd has to stay within the same frame.
    for (int second = 0; second < 80; second += 8) {
        SCOPED_TRACE(second);
        EXPECT_TRUE(BoxOfHerd(*herd).Inside(area)) << "the turning herd stays in view";
        h.Step(8 * 60);
    }
    EXPECT_FALSE(h.engine.FindByName("Point")->Get<Button>()->enabled) << "no hidden hint button";
    EXPECT_FALSE(h.engine.FindByName("FindButton"));

    Press("ViewButton");
    h.Step(40);
    auto* view = h.engine.FindComponent<FinishedView>();
    EXPECT_TRUE(view->interfaceHidden());
    EXPECT_FALSE(h.engine.FindByTag("Canvas")->Get<Canvas>()->enabled);
    Rect whole = Framing().FreeArea();
    // With the interface hidden nothing covers the view any more, so the free area grows to the
    // full screen.
    EXPECT_EQ(whole, Rect::FromMinMax({0, 0}, {540, 960}));
    ScreenBox alone = BoxOfHerd(*herd);
    EXPECT_TRUE(alone.Inside(whole));
    EXPECT_LE(depth(), framedDepth + 1e-3f) << "no further away with the whole screen to fill";
    // A tap in the middle of the screen, where no button has to be hit, brings the interface back.
    h.Tap({270, 480});
    h.Step();
    EXPECT_FALSE(view->interfaceHidden());
    EXPECT_TRUE(h.engine.FindByTag("Canvas")->Get<Canvas>()->enabled);
}

} // namespace
} // namespace ph::test
