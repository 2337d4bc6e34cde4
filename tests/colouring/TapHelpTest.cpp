// A tap that misses the grey part it aims at: on the small model (Scene1) at a
// phone's 9:16, taps on, next to and far from the eyes (the smallest part),
// and the ray's own part kept first.

#include "ColouringFixture.h"

#include "colouring/TapHelp.h"
#include "platform/3d/Camera.h"
#include "platform/3d/RayCast.h"
#include "platform/ui/UiRect.h"

namespace ph::test {
namespace {

class TapHelpTest : public ColouringFixture {
protected:
    void SetUp() override {
        ColouringFixture::SetUp();
        h.engine.screenSize = {540, 960};
        SeedDatabase("Scene1");
        Open("Scene1");
    }
    // A point `gap` pixels (as a share of the screen's width) beside the
    // outline of `part`, going right from its centre on the screen, with the
    // distance measured as the tap help measures it.
    Vec2 Beside(const std::string& part, float gapShare) {
        Camera& camera = *Camera::Main(h.engine);
        Vec3 c = camera.WorldToScreenPoint(Part(part)->bounds().center);
        Vec2 p(c.x, c.y);
        std::vector<Vec2> probes;
        const float gap = gapShare * h.engine.screenSize.x;
        while (TapHelp::ScreenDistance(camera, *Part(part), p, probes) < gap &&
               p.x < h.engine.screenSize.x) {
            p.x += 1;
        }
        return p;
    }
    void EmptyTable() {
        std::string path;
        std::unique_ptr<DbAccess> db;
        GameDatabase::CreateDataBase(path, db);
        db->DeleteContents("Scene1");
        db->CloseSqlConnection();
    }
    bool Painted(const std::string& part, std::size_t slot = 0) {
        return !ColorMatch(SlotColour(part, slot), Color::White()) &&
               !ColorMatch(SlotColour(part, slot), Color::Grey());
    }
};

TEST_F(TapHelpTest, TapsOnNextToAndFarFromTheEyes) {
    struct Case {
        const char* what;
        float gapShare; // beside the eyes' outline, of the screen's width; < 0: on the eyes
        bool painted;
        Vec2 screen = {540, 960};
    };
    const Case cases[] = {
        {"on the eyes", -1, true},
        {"a third of a fingertip beside them", 0.03f, true},
        {"just inside a fingertip", 0.085f, true},
        {"beyond a fingertip", 0.10f, false},
        {"far away", 0.25f, false},
        // Turned to landscape the fingertip stays 9 % of the short side (48.6 px).
        {"landscape, inside a fingertip", 0.04f, true, {960, 540}},
        {"landscape, beyond a fingertip", 0.06f, false, {960, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.engine.screenSize = c.screen;
        EmptyTable();
        Open("Scene1");
        Select("Eye");
        Vec2 tap;
        if (c.gapShare < 0) {
            ASSERT_TRUE(PointOnPart("Eyes", tap));
        } else {
            tap = Beside("Eyes", c.gapShare);
            RayHit hit;
            ASSERT_FALSE(CastRay(h.engine, Camera::Main(h.engine)->ScreenPointToRay(tap), hit) &&
                         hit.collider->object().name == "Eyes")
                << "the ray itself meets the eyes";
        }
        h.Tap(tap);
        EXPECT_EQ(Painted("Eyes"), c.painted);
        EXPECT_EQ(Rows("Scene1").size(), c.painted ? 1u : 0u);
        if (c.painted) {
            EXPECT_EQ(Rows("Scene1")[0].object, "Eyes");
            EXPECT_EQ(Rows("Scene1")[0].material, "Eye");
            EXPECT_FALSE(ColliderOn("Eyes"));
        }
        // Whatever the ray met instead stays as it was.
        EXPECT_TRUE(ColorMatch(SlotColour("Head", 0), Color::White()));
    }
}

TEST_F(TapHelpTest, TheRaysOwnGreyPartWinsOverANearerOutline) {
    // Both legs are grey; a tap on the back legs paints them, not the front.
    Select("Hoof");
    h.engine.FindByTag("MainCamera")->transform.RotateAround({0, 0, 0}, kUp, 90);
    TapPart("BackLegs");
    EXPECT_TRUE(Painted("BackLegs"));
    EXPECT_FALSE(Painted("FrontLegs"));
}

TEST_F(TapHelpTest, ATapOnAControlIsNotHelpedOntoTheModel) {
    // The fit button's middle, with a grey part just beside it: the button
    // takes the tap, nothing is painted.
    Select("Eye");
    SceneObject* fit = h.engine.FindByName("FitButton");
    ASSERT_NE(fit, nullptr);
    Vec3 corners[4];
    fit->Get<UiRect>()->GetWorldCorners(corners);
    Vec2 tap((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    // Bring the eyes next to the button on the screen.
    Camera& camera = *Camera::Main(h.engine);
    Vec3 eyes = camera.WorldToScreenPoint(Part("Eyes")->bounds().center);
    Vec3 target = camera.ScreenToWorldPoint(Vec3(tap.x, tap.y + 0.04f * 540, eyes.z));
    Part("Eyes")->object().transform.Translate(target - Part("Eyes")->bounds().center,
                                               Space::World);
    h.Tap(tap);
    EXPECT_FALSE(Painted("Eyes"));
    EXPECT_TRUE(Rows("Scene1").empty());
}

TEST_F(TapHelpTest, AGreyPartHiddenWhereItIsNearestIsNotTaken) {
    // From behind the pig the eyes are hidden by the head: a tap beside where
    // they would show paints nothing.
    Select("Eye");
    Camera& camera = *Camera::Main(h.engine);
    camera.object().transform.RotateAround({0, 0, 0}, kUp, 180);
    Vec3 c = camera.WorldToScreenPoint(Part("Eyes")->bounds().center);
    ASSERT_GT(c.z, 0);
    h.Tap(Vec2(c.x, c.y));
    EXPECT_FALSE(Painted("Eyes"));
    EXPECT_TRUE(Rows("Scene1").empty());
}

} // namespace
} // namespace ph::test
