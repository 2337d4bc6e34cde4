// Where the palette numbers stand: cubes in front of a camera looking along
// +z from (0, 0, -10), on the harness's 1080 × 1920 screen (the smallest
// number is 32 pixels there; one unit at distance 10 shows 166 pixels high).

#include "colouring/NumberPlacement.h"

#include "platform/3d/Camera.h"
#include "platform/3d/Collider.h"
#include "platform/3d/MeshRenderer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph {
namespace {

using test::Harness;

class NumberPlacementTest : public ::testing::Test {
protected:
    NumberPlacementTest() {
        SceneObject* o = h.engine.CreateObject("Camera");
        o->transform.SetLocalPosition({0, 0, -10});
        camera = o->Add<Camera>();
        palette.materials = {"Red", "Blue", "Green"};
        palette.numbers = {"3", "12", ""}; // no number: no button left for it
    }
    MeshRenderer* Cube(const std::string& name, Vec3 at, float size, const std::string& material,
                       Color colour = Color::White()) {
        SceneObject* o = h.engine.CreateObject(name);
        o->transform.SetLocalPosition(at);
        auto* r = o->Add<MeshRenderer>();
        r->mesh = Mesh::CreateCube(size);
        r->materials = {Material(material, colour)};
        o->Add<Collider>();
        parts.push_back(r);
        return r;
    }
    std::vector<PartNumber> Place() {
        std::vector<PartNumber> placed;
        placement.Place(h.engine, *camera, parts, palette, placed);
        return placed;
    }
    const std::string& Text(const PartNumber& n) { return palette.numbers.at(n.colour); }
    // Names of the parts with a number, in order.
    std::vector<std::string> Numbered() {
        std::vector<std::string> names;
        for (const PartNumber& n : Place()) {
            names.push_back(n.part->object().name + ":" + Text(n));
        }
        return names;
    }

    Harness h;
    Camera* camera = nullptr;
    std::vector<const MeshRenderer*> parts;
    NumberPlacement placement;
    NumberPlacement::Palette palette;
};

TEST_F(NumberPlacementTest, OnlyUnpaintedPartsOfANumberedColourLargeEnoughOnScreenShowOne) {
    struct Case {
        const char* what;
        float size;
        const char* material;
        Color colour;
        bool shown;
    };
    const Case cases[] = {
        {"a white part in full view", 1.0f, "Red", Color::White(), true},
        {"a grey part (its colour selected)", 1.0f, "Red", Color::Grey(), true},
        {"a painted part", 1.0f, "Red", Color{0.8f, 0.1f, 0.1f, 1}, false},
        {"a colour without a palette number", 1.0f, "Green", Color::White(), false},
        {"a part too small to read (16 pixels)", 0.1f, "Red", Color::White(), false},
        {"a part just large enough (50 pixels)", 0.3f, "Red", Color::White(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parts.clear();
        MeshRenderer* cube = Cube(c.what, {0, 0, 0}, c.size, c.material, c.colour);
        std::vector<PartNumber> placed = Place();
        ASSERT_EQ(placed.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(Text(placed[0]), "3");
            // On the face toward the camera, near the middle of the screen.
            EXPECT_NEAR(placed[0].position.z, -c.size / 2, 1e-3f);
            EXPECT_NEAR(placed[0].screen.x, 540.0f, c.size * 166 / 4);
            EXPECT_NEAR(placed[0].screen.y, 960.0f, c.size * 166 / 4);
            EXPECT_GE(placed[0].fontPixels, NumberPlacement::kSmallestFont * 1080);
            EXPECT_LE(placed[0].fontPixels, NumberPlacement::kLargestFont * 1080);
        }
        cube->object().Deactivate();
    }
}

TEST_F(NumberPlacementTest, ZoomingInRevealsASmallPartsNumber) {
    Cube("Eye", {0, 0, 0}, 0.15f, "Red");
    EXPECT_TRUE(Place().empty());
    camera->object().transform.SetLocalPosition({0, 0, -3});
    EXPECT_EQ(Numbered(), std::vector<std::string>{"Eye:3"});
    // And a narrower view does the same from afar.
    camera->object().transform.SetLocalPosition({0, 0, -10});
    camera->fieldOfView = 15;
    EXPECT_EQ(Numbered(), std::vector<std::string>{"Eye:3"});
}

TEST_F(NumberPlacementTest, APartHiddenBehindANearerOneShowsNone) {
    Cube("Far", {0, 0, 3}, 1.0f, "Red");
    Cube("Near", {0, 0, 0}, 2.0f, "Blue");
    EXPECT_EQ(Numbered(), std::vector<std::string>{"Near:12"});
    // Moved aside, the far one shows too.
    parts[0]->object().transform.SetLocalPosition({3, 0, 3});
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Far:3", "Near:12"}));
}

TEST_F(NumberPlacementTest, APartlyHiddenPartsNumberStandsOnItsVisibleSide) {
    MeshRenderer* wide = Cube("Wide", {0, 0, 0}, 2.0f, "Red");
    Cube("Cover", {-1.2f, 0, -2}, 1.6f, "Green", Color{0, 0.6f, 0, 1});
    std::vector<PartNumber> placed = Place();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].part, wide);
    // The cover hides the face's left up to x = -0.45 (its edge at -0.4 seen
    // from 8 units away, on the face 9 away): the number stands in the middle
    // of what is left, x = 0.27, not in the face's.
    EXPECT_NEAR(placed[0].position.x, 0.27f, 0.1f);
    EXPECT_NEAR(placed[0].position.y, 0.0f, 0.1f);
    EXPECT_NEAR(placed[0].position.z, -1.0f, 1e-3f);
}

TEST_F(NumberPlacementTest, TheSelectedColoursNumbersStandOutAndTwoDigitsFitNarrower) {
    Cube("Left", {-1.5f, 0, 0}, 1.0f, "Red", Color::Grey());
    Cube("Right", {1.5f, 0, 0}, 1.0f, "Blue");
    palette.selected = 0;
    std::vector<PartNumber> placed = Place();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(placed[0].emphasised);
    EXPECT_FALSE(placed[1].emphasised);
    EXPECT_GT(placed[0].fontPixels, placed[1].fontPixels);
    EXPECT_LT(NumberPlacement::FontFitting(100, "12"), NumberPlacement::FontFitting(100, "3"));
}

TEST_F(NumberPlacementTest, APartWithTwoColoursLeftShowsANumberForEach) {
    // A cube whose faces are two slots: the front and back one colour, the
    // rest another; seen from the front only the first shows, from a corner both.
    MeshRenderer* cube = Cube("Two", {0, 0, 0}, 2.0f, "Red");
    std::shared_ptr<Mesh> mesh = Mesh::CreateCube(2.0f);
    std::vector<std::uint32_t> all = mesh->submeshes[0];
    mesh->submeshes.assign(2, {});
    for (std::size_t t = 0; t + 2 < all.size(); t += 3) {
        const Vec3 n = glm::cross(mesh->vertices[all[t + 1]] - mesh->vertices[all[t]],
                                  mesh->vertices[all[t + 2]] - mesh->vertices[all[t]]);
        auto& to = mesh->submeshes[std::abs(n.z) > 0.5f ? 0 : 1];
        to.insert(to.end(), {all[t], all[t + 1], all[t + 2]});
    }
    mesh->MarkChanged();
    cube->mesh = mesh;
    cube->materials = {Material("Red"), Material("Blue")};
    EXPECT_EQ(Numbered(), std::vector<std::string>{"Two:3"});
    camera->object().transform.SetLocalPosition({-7, 0, -7});
    camera->object().transform.LookAt({0, 0, 0});
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"Two:3", "Two:12"}));
}

} // namespace
} // namespace ph
