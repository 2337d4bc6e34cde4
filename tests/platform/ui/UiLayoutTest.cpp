// Geometry of the user interface: canvases scaled to the screen, rectangles
// by anchors and offsets, scale and rotation about the pivot, screen points in
// local space, Transforms that follow the layout, grids, and screen data.

#include "platform/ui/GridLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiPointerEvents.h"
#include "platform/ui/UiTestSupport.h"

#include <cstring>

namespace ph::test {
namespace {

// Lays out small trees of rectangles in a harness engine and compares their corners with positions
// worked out by hand. The screen size is set first, the canvas derives its scale from it, and
// rectangles below are given in canvas units while world corners come back in screen pixels,
// lower-left first and then clockwise. Many checks read the geometry right after a change, without
// a frame, so a query must reflect the current settings; others step first to cover the layout
// pass. The later tests load the same components from JSON screen data and check the results or
// the error text.
TEST(UiLayoutTest, CornersFollowAnchorsAndOffsetsAtEveryScreenSize) {
    struct Case {
        Vec2 screen;
        float canvasHeight; // canvas units
    };
    // The canvas stays 1080 units wide on these portrait screens and its height follows the shape:
    // 720 x 1600 has 2/3 pixel per unit, so 1600 / (2/3) = 2400 units.
    for (Case c : {Case{{1080, 1920}, 1920}, Case{{540, 960}, 1920}, Case{{720, 1600}, 2400}}) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y);
        Harness h;
        h.engine.screenSize = c.screen;
        SceneObject* canvas = MakeCanvas(h.engine);
        float k = c.screen.x / 1080; // pixels per canvas unit

        // Stretched over the canvas, 100 in from the sides, 200 from the bottom, 300 from the top.
        SceneObject* panelObject = h.engine.CreateObject("Panel", canvas);
        auto* panel = panelObject->Add<UiRect>();
        panel->lowerLeftAnchor = {0, 0};
        panel->upperRightAnchor = {1, 1};
        panel->lowerLeftOffset = {100, 200};
        panel->upperRightOffset = {-100, -300};
        // 100 × 100 at the panel's centre, pivot lower-left.
        auto* box = h.engine.CreateObject("Box", panelObject)->Add<UiRect>();
        box->pivot = {0, 0};
        box->lowerLeftOffset = {-50, -50};
        box->upperRightOffset = {50, 50};

        EXPECT_EQ(canvas->Get<Canvas>()->size(), Vec2(1080, c.canvasHeight));
        // rect() is in the panel's own units, before canvas scale: 1080 - 100 - 100 = 880 wide,
        // and its left edge lies half of that, 440, left of the pivot.
        Rect r = panel->rect();
        EXPECT_FLOAT_EQ(r.width, 880);
        EXPECT_FLOAT_EQ(r.height, c.canvasHeight - 500);
        EXPECT_FLOAT_EQ(r.x, -440); // relative to the centred pivot

        Vec3 p[4];
        panel->GetWorldCorners(p);
        ExpectNear(p[0], k * Vec2(100, 200), "panel lower-left");
        ExpectNear(p[1], k * Vec2(100, c.canvasHeight - 300), "panel upper-left");
        ExpectNear(p[2], k * Vec2(980, c.canvasHeight - 300), "panel upper-right");
        ExpectNear(p[3], k * Vec2(980, 200), "panel lower-right");
        // The panel runs from 200 to canvasHeight - 300, so its centre is not the canvas centre:
        // at height 1920 it is at y = 910, not 960.
        Vec2 middle = k * Vec2(540, (200 + c.canvasHeight - 300) / 2);
        Vec3 b[4];
        box->GetWorldCorners(b);
        ExpectNear(b[0], middle - k * Vec2(50, 50), "box lower-left");
        ExpectNear(b[2], middle + k * Vec2(50, 50), "box upper-right");
        EXPECT_EQ(box->rect(), (Rect{0, 0, 100, 100})); // pivot at its lower-left

        // Sliding the panel by 1080 units moves it, and its child, one screen width.
        panel->lowerLeftOffset += Vec2(1080, 0);
        // Both offsets move by the same amount; shifting just one would change the panel's width
        // instead of its place.
        panel->upperRightOffset += Vec2(1080, 0);
        // No frame has run since the offsets changed, so the corners must be worked out from the
        // current values, for the child as well.
        panel->GetWorldCorners(p);
        box->GetWorldCorners(b);
        ExpectNear(p[0], k * Vec2(100, 200) + Vec2(c.screen.x, 0), "slid panel");
        ExpectNear(b[0], middle - k * Vec2(50, 50) + Vec2(c.screen.x, 0), "slid box");

        // The Transform follows after a frame's layout pass too.
        h.Step();
        // The pivot was at 540 units, the middle of the panel, and has slid by one screen width.
        Vec3 pivot = panelObject->transform.position();
        EXPECT_NEAR(pivot.x, k * 540 + c.screen.x, 1e-3f);
    }
}

TEST(UiLayoutTest, ScaleAndRotationTurnTheRectangleAboutItsPivot) {
    Harness h;
    SceneObject* canvas = MakeCanvas(h.engine);
    // A 100 × 100 button centred at (540, 960), with a full-size inner rectangle.
    auto* button = h.engine.CreateObject("Button", canvas)->Add<UiRect>();
    // Without anchors set, the offsets count from the parent's centre, here (540, 960).
    button->lowerLeftOffset = {-50, -50};
    button->upperRightOffset = {50, 50};
    auto* inner = h.engine.CreateObject("Inner", &button->object())->Add<UiRect>();
    inner->lowerLeftAnchor = {0, 0};
    inner->upperRightAnchor = {1, 1};

    // Scales multiply down the tree: half the button is 50 x 1.3 = 65 pixels, and half the inner
    // rectangle is 65 x 0.9 = 58.5.
    button->object().transform.SetLocalScale({1.3f, 1.3f, 1.3f});
    inner->object().transform.SetLocalScale({0.9f, 0.9f, 0.9f});
    Vec3 c[4];
    button->GetWorldCorners(c);
    ExpectNear(c[0], {540 - 65, 960 - 65}, "scaled button");
    ExpectNear(c[2], {540 + 65, 960 + 65}, "scaled button");
    inner->GetWorldCorners(c);
    ExpectNear(c[0], {540 - 58.5f, 960 - 58.5f}, "inner scaled twice");
    EXPECT_EQ(button->rect().width, 100); // the rectangle itself keeps its size

    // About a lower-left pivot the lower-left corner stays put.
    button->pivot = {0, 0};
    // The offsets are untouched, so the unscaled rectangle stays where it was and just the fixed
    // point of the scaling changes: the lower-left corner goes from 475 back to 490 in x.
    button->GetWorldCorners(c);
    ExpectNear(c[0], {490, 910}, "pivot corner");
    ExpectNear(c[2], {490 + 130, 910 + 130}, "far corner");

    // A thin bar turned a quarter about z stands upright.
    auto* bar = MakeRect(h.engine, "Bar", canvas, {440, 950}, {640, 970});
    bar->object().transform.SetLocalRotation(AngleAxis(90, {0, 0, 1}));
    // The bar was 200 x 20 around (540, 960). Turned, it covers x 530 to 550 and y 860 to 1060, so
    // the first point is now inside, while the second, inside before the turn, is out.
    EXPECT_TRUE(bar->ContainsScreenPoint({540, 1040}));
    EXPECT_FALSE(bar->ContainsScreenPoint({620, 960}));
}

TEST(UiLayoutTest, ScreenPointToLocalUndoesCanvasScaleAndOwnScale) {
    Harness h;
    h.engine.screenSize = {540, 960}; // half a pixel per canvas unit
    SceneObject* canvas = MakeCanvas(h.engine);
    auto* r = MakeRect(h.engine, "R", canvas, {100, 100}, {300, 200});
    // The offsets keep the rectangle at 100 to 300 by 100 to 200 units, so this puts the pivot on
    // its lower-left corner and the scale below makes it grow right and up from there.
    r->pivot = {0, 0};
    r->object().transform.SetLocalScale({2, 2, 1});
    // Pivot at (50, 50) pixels; one local unit is one pixel (2 × 0.5).
    struct Case {
        Vec2 screen;
        Vec2 local;
        bool inside;
    };
    // The rectangle covers pixels 50 to 250 by 50 to 150. The lower-left corner counts as inside
    // and the right edge does not, so neighbours that share an edge never both contain a point on
    // it.
    for (Case c : {Case{{150, 100}, {100, 50}, true}, Case{{50, 50}, {0, 0}, true},
                   Case{{250, 100}, {200, 50}, false}, Case{{49, 60}, {-1, 10}, false}}) {
        Vec2 local;
        ASSERT_TRUE(ScreenPointToLocalPoint(*r, c.screen, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        EXPECT_EQ(RectangleContainsScreenPoint(*r, c.screen), c.inside)
            << c.screen.x << "," << c.screen.y;
    }
}

TEST(UiLayoutTest, MovingTheTransformMovesTheRectangle) {
    Harness h;
    h.engine.screenSize = {540, 960};
    SceneObject* canvas = MakeCanvas(h.engine);
    // The layer covers the canvas exactly, so offsets within it equal canvas units, and its
    // centred pivot lies at (540, 960).
    SceneObject* layer = &MakeRect(h.engine, "Layer", canvas, {0, 0}, {1080, 1920})->object();
    h.Step();
    // A coin placed by world position (screen pixels), as a fly animation does.
    auto* coin = MakeRect(h.engine, "Coin", layer, {0, 0}, {40, 40});
    coin->object().transform.SetPosition({300, 400, 0});
    Vec3 c[4];
    coin->GetWorldCorners(c);
    // 40 units are 20 pixels at this scale, so the corner is 10 pixels below and left of the
    // position.
    ExpectNear(c[0], {290, 390}, "coin lower-left");
    // Setting the position shifts both offsets together and leaves the size alone.
    EXPECT_EQ(coin->sizeBeyondAnchors(), Vec2(40, 40));

    // Layouts leave a moved position bit for bit as set (positions are matched
    // with a tiny tolerance), before and after the first layout.
    auto* fresh = MakeRect(h.engine, "Fresh", layer, {0, 0}, {40, 40});
    // The order matters: fresh gets its position before any frame has run since it was made, and
    // the steps of that round lay out coin, which is then moved after a layout.
    for (UiRect* r : {fresh, coin}) {
        r->object().transform.SetLocalPosition({0.1f, 0.3f, 2});
        Vec3 local = r->object().transform.localPosition();
        h.Step(2);
        // Compares the bytes, since a comparison with a tolerance would hide a position that was
        // rounded on its way through the offsets and back.
        EXPECT_EQ(std::memcmp(&local, &r->object().transform.localPosition(), sizeof local), 0)
            << r->object().name;
        // The local position counts from the layer's pivot at 540 and this value from its left
        // edge, hence 540 + 0.1.
        EXPECT_NEAR(r->pivotFromAnchors().x, 540.1f, 1e-3f);
    }
    // The loop moved the coin, so it returns to the known place before the next check.
    coin->object().transform.SetPosition({300, 400, 0});

    // A move after the first layout counts as a movement of the offsets.
    coin->object().transform.Translate({50, 0, 0}, Space::World);
    h.Step();
    coin->GetWorldCorners(c);
    ExpectNear(c[0], {340, 390}, "moved coin");
    // World x is now 350 pixels, and each pixel is two units here.
    EXPECT_NEAR(coin->pivotFromAnchors().x, 2 * 350, 1e-3f); // units from the layer's left edge

    // Offsets changed by code win over the Transform.
    coin->ShiftOffsets({-100, 0});
    // A shift of -100 units is -50 pixels, from 350 to 300. Both reads come before a frame, so the
    // Transform has to catch up with the offsets when it is asked.
    EXPECT_NEAR(coin->worldPivot().x, 300, 1e-3f);
    EXPECT_NEAR(coin->object().transform.position().x, 300, 1e-3f);
}

TEST(UiLayoutTest, GridPlacesActiveChildrenInSiblingOrder) {
    Harness h;
    SceneObject* canvas = MakeCanvas(h.engine);
    // 400 × 400 around the canvas centre (540, 960).
    auto* container = h.engine.CreateObject("List", canvas)->Add<UiRect>();
    // The list covers x 340 to 740 and y 760 to 1160, so the corner inside the padding, topLeft
    // below, is (345, 1153).
    container->lowerLeftOffset = {-200, -200};
    container->upperRightOffset = {200, 200};
    auto* grid = container->object().Add<GridLayout>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->padding.left = 5;
    grid->padding.top = 7;
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    grid->constraintCount = 2;

    std::vector<UiRect*> kids;
    for (const char* name : {"A", "Hidden", "B", "C"}) {
        // The children's own 10 x 10 size is there to be replaced: the grid gives each placed
        // child the cell size.
        kids.push_back(MakeRect(h.engine, name, &container->object(), {0, 0}, {10, 10}));
    }
    kids[1]->object().Deactivate(); // takes no cell
    Vec2 topLeft(540 - 200 + 5, 960 + 200 - 7);
    struct Cell {
        int kid;
        Vec2 lowerLeft;
    };
    // A column is 100 + 10 = 110 wide and a row 50 + 20 = 70 high. C is the third active child, so
    // it starts the second row, and its lower edge is 50 + 70 = 120 below the top.
    for (Cell cell : {Cell{0, topLeft + Vec2(0, -50)}, Cell{2, topLeft + Vec2(110, -50)},
                      Cell{3, topLeft + Vec2(0, -120)}}) {
        Vec3 c[4];
        kids[static_cast<std::size_t>(cell.kid)]->GetWorldCorners(c);
        ExpectNear(c[0], cell.lowerLeft,
                   kids[static_cast<std::size_t>(cell.kid)]->object().name.c_str());
        ExpectNear(c[2], cell.lowerLeft + Vec2(100, 50), "cell size");
    }

    // A child added now is in its cell at once, before any frame.
    auto* late = MakeRect(h.engine, "Late", &container->object(), {0, 0}, {1, 1});
    // The fourth active child takes the free second column of the second row.
    Vec3 c[4];
    late->GetWorldCorners(c);
    ExpectNear(c[0], topLeft + Vec2(110, -120), "added child");

    grid->constraint = GridLayout::Constraint::Flexible;
    // Each column but the last needs a gap after it, so one spacing is added to the room before
    // dividing: 405 / 110 is 3.68, rounded down to 3.
    EXPECT_EQ(grid->ColumnCount(container->rect()), 3); // (400 - 5 + 10) / 110
}

TEST(UiLayoutTest, ACanvasWiderThanThreeByFourIsAsHighAsAThreeByFourOne) {
    struct Case {
        Vec2 screen;
        Vec2 canvas; // canvas units
    } cases[] = {
        {{1080, 1920}, {1080, 1920}}, {{1536, 2048}, {1080, 1440}}, // 3:4 is still portrait
        {{2048, 1536}, {1920, 1440}}, {{1920, 1080}, {2560, 1440}}, {{1000, 1000}, {1440, 1440}},
    };
    // Up to 3:4 the width is fixed at 1080 units; on wider screens the height is fixed at 1440 and
    // the width grows. At 1920 x 1080 the scale is 1080 / 1440 = 0.75, so the width is 1920 / 0.75
    // = 2560. At exactly 3:4 both rules give 1080 x 1440, so the size does not jump there.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y);
        Harness h;
        h.engine.screenSize = c.screen;
        Canvas& canvas = MakeCanvas(h.engine)->Require<Canvas>();
        EXPECT_EQ(canvas.size(), c.canvas);
        EXPECT_FLOAT_EQ(canvas.scaleFactor(), c.screen.x / c.canvas.x);
        // A rectangle across the whole canvas covers the whole screen.
        UiRect* all = MakeRect(h.engine, "All", &canvas.object(), {0, 0}, {0, 0});
        // With zero offsets the rectangle is exactly the area between its anchors, the whole
        // canvas.
        all->lowerLeftAnchor = {0, 0};
        all->upperRightAnchor = {1, 1};
        Vec3 p[4];
        all->GetWorldCorners(p);
        ExpectNear(p[0], {0, 0}, "lower-left");
        ExpectNear(p[2], c.screen, "upper-right");
    }
}

TEST(UiLayoutTest, APanelThatSlidesByParentWidthsStaysOffAWideScreen) {
    for (Vec2 screen : {Vec2(1080, 1920), Vec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << "screen " << screen.x << "x" << screen.y);
        Harness h;
        h.engine.screenSize = screen;
        SceneObject* canvas = MakeCanvas(h.engine);
        // With the anchors stretched below, equal offsets of -1080 keep the panel as wide as its
        // parent and park it to the left.
        UiRect* panel = MakeRect(h.engine, "Panel", canvas, {-1080, 0}, {-1080, 0});
        panel->lowerLeftAnchor = {0, 0};
        panel->upperRightAnchor = {1, 1};
        // Horizontal offsets now count in parts of the parent's width, with 1080 for one whole
        // width. On the 2560-unit canvas a plain shift of 1080 units would leave the right edge at
        // 1480, well inside the screen.
        panel->slidesByParentWidth = true;
        Vec3 p[4];
        panel->GetWorldCorners(p);
        ExpectNear(p[2], {0, screen.y}, "parked: its right edge at the screen's left");
        // One reference width cancels the -1080, so the offsets are zero again on either screen.
        panel->Slide(Canvas::kReferenceWidth);
        panel->GetWorldCorners(p);
        ExpectNear(p[0], {0, 0}, "slid in: lower-left");
        ExpectNear(p[2], screen, "slid in: upper-right");
        // Moving its Transform moves it by as much on the screen.
        panel->object().transform.SetPosition(panel->worldPivot() + Vec3(screen.x / 4, 0, 0));
        panel->GetWorldCorners(p);
        ExpectNear(p[0], {screen.x / 4, 0}, "moved");
        // The move is converted back into the same measure: on the wide screen 480 pixels are 640
        // units, and 640 x 1080 / 2560 = 270.
        EXPECT_NEAR(panel->lowerLeftOffset.x, 270, 1e-3) << "a quarter of 1080";
    }
}

TEST(UiLayoutTest, AFlexibleGridCentresItsColumnsAndCanFitItsHeightToItsRows) {
    Harness h;
    h.engine.screenSize = {1920, 1080}; // 2560 × 1440 canvas units
    SceneObject* canvas = MakeCanvas(h.engine);
    UiRect* content = MakeRect(h.engine, "Content", canvas, {0, -100}, {0, 0});
    content->lowerLeftAnchor = {0, 1};
    content->upperRightAnchor = {1, 1};
    // The pivot is on the top edge, where both anchors are, so a new height extends the content
    // downwards.
    content->pivot = {0.5f, 1};
    auto* grid = content->object().Add<GridLayout>();
    grid->cellSize = {460, 460};
    grid->spacing = {40, 40};
    grid->padding = {60, 60, 40, 40};
    // The height of 100 given by the offsets gives way to the height of the rows with their gaps
    // and padding.
    grid->fitHeightToRows = true;
    grid->centred = true;
    std::vector<UiRect*> cells;
    for (int i = 0; i < 9; ++i) {
        cells.push_back(MakeRect(h.engine, "Cell", &content->object(), {0, 0}, {1, 1}));
    }
    // 2480 / 500 is 4.96, and a column that does not fit completely is not counted. Nine cells in
    // four columns then need three rows.
    EXPECT_EQ(grid->ColumnCount(content->rect()), 4); // (2560 - 120 + 40) / 500
    EXPECT_FLOAT_EQ(content->rect().height, 40 + 3 * 460 + 2 * 40 + 40) << "three rows";
    float k = 1080.0f / 1440;
    Vec3 first[4], last[4];
    cells[0]->GetWorldCorners(first);
    cells[3]->GetWorldCorners(last);
    // Four columns and three gaps take 1960 of the 2440 units between the paddings; half of the
    // remaining 480 goes to each side, so the first cell starts at (60 + 240) x 0.75 = 225 pixels.
    float leftover = (2560 - 120 - (4 * 460 + 3 * 40)) / 2.0f;
    EXPECT_NEAR(first[0].x, (60 + leftover) * k, 1e-2) << "centred";
    EXPECT_NEAR(1920 - last[2].x, (60 + leftover) * k, 1e-2) << "as much room on the right";
    // Eight active cells fill two rows exactly, and the height read next must already know that,
    // without a frame.
    cells[8]->object().Deactivate();
    EXPECT_FLOAT_EQ(content->rect().height, 40 + 2 * 460 + 40 + 40) << "two rows";
}

TEST(UiLayoutTest, AnShapeLayoutSetsItsObjectForTheScreensShape) {
    Harness h;
    h.OpenFixture("Aspect", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Palette", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0]},
           {"type": "GridLayout", "constraint": "FixedColumnCount", "constraintCount": 100},
           {"type": "ShapeLayout",
            "narrow": {"UiRect": {"lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0],
                                  "lowerLeftOffset": [0, 0], "upperRightOffset": [0, 160]},
                       "GridLayout": {"constraintCount": 100}},
            "wide": {"UiRect": {"lowerLeftAnchor": [1, 0], "upperRightAnchor": [1, 1],
                                "lowerLeftOffset": [-160, 0], "upperRightOffset": [0, 0]},
                     "GridLayout": {"constraintCount": 1}}}]}]}]})");
    h.Step();
    SceneObject* palette = h.engine.FindByName("Palette");
    // Returns the lower-left and upper-right corners by value, so each call measures the palette
    // as it is at that moment.
    auto corners = [&] {
        Vec3 p[4];
        palette->Require<UiRect>().GetWorldCorners(p);
        return std::pair{Vec2(p[0]), Vec2(p[2])};
    };
    struct Case {
        Vec2 screen;
        int columns;
        Vec2 lowerLeft, upperRight; // pixels
    } cases[] = {
        {{1080, 1920}, 100, {0, 0}, {1080, 160}},         // along the bottom
        {{1920, 1080}, 1, {1920 - 120, 0}, {1920, 1080}}, // along the right: 160 units of 0.75 px
        {{1536, 2048}, 100, {0, 0}, {1536, 160 * 1536 / 1080.0f}}, // back, at 3:4
    };
    // The cases share one engine and their order matters: each starts from the settings the one
    // before left behind, so the last shows that the narrow settings are put back after the wide
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y);
        h.engine.screenSize = c.screen;
        // The layout is checked after a frame on the new screen, unlike the tests that read right
        // after a change.
        h.Step();
        EXPECT_EQ(palette->Require<GridLayout>().constraintCount, c.columns);
        auto [lo, hi] = corners();
        EXPECT_NEAR(lo.x, c.lowerLeft.x, 0.01f);
        EXPECT_NEAR(lo.y, c.lowerLeft.y, 0.01f);
        EXPECT_NEAR(hi.x, c.upperRight.x, 0.01f);
        EXPECT_NEAR(hi.y, c.upperRight.y, 0.01f);
    }
}

TEST(UiLayoutTest, AnShapeLayoutWithBadSettingsFailsTheLoadNamingThem) {
    struct Case {
        const char* wide;
        const char* message;
    } cases[] = {
        {R"({"Rectangle": {}})", "unknown component type 'Rectangle'"},
        {R"({"UiRect": {"anchor": [1, 1]}})", "unknown field UiRect.anchor"},
        {R"({"UiRect": {"pivot": "middle"}})", "ShapeLayout.wide.UiRect.pivot"},
        {R"({"Image": {"color": [1, 0, 0]}})", "the object has no Image to set"},
        {R"({"ScrollView": {"content": {"ref": "."}}})", "references can only be given"},
        {R"([1, 2])", "expected {\"ComponentType\""},
    };
    // Each case gets a new engine, and no frame is stepped: the settings have to be refused while
    // the data loads, even though the screen might not have the wide shape.
    for (const Case& c : cases) {
        Harness h;
        try {
            // The panel has a ScrollView so that the reference case fails for its reference and
            // not for a component the object lacks; it has no Image, which is what the Image case
            // needs. The text of wide is inserted as raw JSON, so it can also be an array.
            h.OpenFixture("Bad", std::string(R"({"objects": [{"name": "Panel", "components": [
              {"type": "UiRect"}, {"type": "ScrollView"}, {"type": "ShapeLayout", "wide": )") +
                                     c.wide + "}]}]}");
            ADD_FAILURE() << c.wide << " loaded";
        } catch (const ScreenDataError& e) {
            // The message must tell both what is wrong and which object holds it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'Panel'"), std::string::npos) << e.what();
        }
    }
}

TEST(UiLayoutTest, ScreenDataBuildsTheUiComponents) {
    Harness h;
    h.OpenFixture("Ui", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 3}], "children": [
        {"name": "Bar", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0], "upperRightOffset": [0, 100]},
           {"type": "Slider", "value": 37.5, "maxValue": 100, "fillRect": {"ref": "./Fill"}}],
         "children": [
           {"name": "Fill", "components": [
              {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]},
              {"type": "Image", "imageType": "Filled", "fillAmount": 1.5, "sprite": "FinishSprite/Finish",
               "materialFloats": {"_Radius": 0.25}, "catchesPointer": false}]}]},
        {"name": "Label", "components": [
           {"type": "UiRect"},
           {"type": "Text", "text": "37.50%", "alignment": "UpperLeft", "color": [0, 0, 0]}]}]}]})");
    h.Step();
    SceneObject* bar = h.engine.FindByName("Bar");
    auto* slider = bar->Get<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 37.5f); // "value" came before "maxValue"
    // The slider sets the fill's right anchor to its share of the range, 37.5 / 100, replacing the
    // 1 in the data.
    EXPECT_FLOAT_EQ(h.engine.FindByName("Fill")->Get<UiRect>()->upperRightAnchor.x, 0.375f);
    auto* image = h.engine.FindByName("Fill")->Get<Image>();
    EXPECT_EQ(image->type, Image::Type::Filled);
    // The 1.5 in the data is limited to a full 1.
    EXPECT_EQ(image->fillAmount(), 1.0f);
    EXPECT_EQ(image->GetMaterialFloat("_Radius"), 0.25f);
    auto* text = h.engine.FindByName("Label")->Get<Text>();
    EXPECT_EQ(text->alignment, Text::Alignment::UpperLeft);
    // The data gives no font size, so this is the default.
    EXPECT_EQ(text->fontSize, 40);
    EXPECT_EQ(h.engine.FindByName("Canvas")->Get<Canvas>()->sortingOrder, 3);

    // The draw list holds the enabled graphics back to front.
    std::vector<UiDrawItem> items = UiPointerEvents::Of(h.engine).DrawList(h.engine);
    // The canvas, bar and label rectangles add no items of their own. The image is listed although
    // it does not catch the pointer, and the label comes later among the siblings, so its text is
    // drawn over the image.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].graphic, image);
    EXPECT_EQ(items[1].graphic, text);
    // The bar is 1080 wide and 100 high, so the fill ends at x = 405.
    ExpectNear(items[0].corners[2], {1080 * 0.375f, 100}, "fill upper-right");

    Harness bad;
    try {
        bad.OpenFixture("Bad",
                        R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
          "children": [{"name": "Pic", "components": [{"type": "Image", "imageType": "Round"}]}]}]})");
        FAIL() << "an unknown image type loaded";
    } catch (const ScreenDataError& e) {
        // A wrong enum value is reported with the object's path, the field and the values that
        // would be accepted.
        EXPECT_NE(std::string(e.what()).find("'Canvas/Pic'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Image.imageType"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Simple, Filled"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace ph::test
