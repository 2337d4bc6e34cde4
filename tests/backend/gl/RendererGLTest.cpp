// Frames drawn by the renderer and read back: meshes in their slot colours and
// light, the user interface in draw order with its fills, pressed looks,
// fades, clipping and text, particles.

#include "GlFixture.h"

#include "backend/gl/GpuMesh.h"
#include "backend/gl/Screenshot.h"
#include "backend/gl/UiBatch.h"
#include "backend/text/FontAtlas.h"
#include "platform/3d/Camera.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/ParticleEffect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include "platform/ui/UiVisual.h"
#include <filesystem>
#include <functional>

namespace ph::test {
namespace {

// A camera at the origin looking along +z at a 4 × 2 quad 5 units away whose
// left half is slot 0 and right half slot 1, facing the camera.
std::shared_ptr<Mesh> TwoSlotQuad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-2, -1, 0}, {-2, 1, 0}, {0, 1, 0}, {0, -1, 0}, {2, 1, 0}, {2, -1, 0}};
    mesh->submeshes = {{0, 1, 2, 0, 2, 3}, {3, 2, 4, 3, 4, 5}};
    mesh->MarkChanged();
    return mesh;
}

constexpr const char* kWorldScreen = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "components": [
     {"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Sun", "rotation": [0, 0, 0], "components": [{"type": "Light"}]}
]})";

class WorldTest : public GlTest {
protected:
    MeshRenderer* AddQuad(const std::shared_ptr<Mesh>& mesh, Vec3 position) {
        SceneObject* o = harness.engine.CreateObject("Quad");
        o->transform.SetLocalPosition(position);
        auto* r = o->Add<MeshRenderer>();
        r->mesh = mesh;
        r->materials = {Material("Left", {1, 0, 0, 1}), Material("Right", {0, 0, 1, 1})};
        return r;
    }
};

TEST_F(WorldTest, EachSlotShowsItsMaterialColourAsItIsNow) {
    harness.OpenFixture("World", kWorldScreen);
    MeshRenderer* quad = AddQuad(TwoSlotQuad(), {0, 0, 5});
    harness.Step();
    Draw();
    // Lit head-on: the colours themselves.
    EXPECT_TRUE(Near(At(50, 200), 255, 0, 0)) << At(50, 200);
    EXPECT_TRUE(Near(At(150, 200), 0, 0, 255)) << At(150, 200);
    EXPECT_TRUE(Near(At(100, 390), 0, 0, 0)) << At(100, 390);

    quad->materials[0].color = {0, 1, 0, 1};
    Draw();
    EXPECT_TRUE(Near(At(50, 200), 0, 255, 0)) << At(50, 200);
    EXPECT_EQ(renderer->world().trianglesDrawn(), 4u);
}

TEST_F(WorldTest, FacesAwayFromTheLightShowTheAmbientShare) {
    harness.OpenFixture("World", kWorldScreen);
    AddQuad(TwoSlotQuad(), {0, 0, 5});
    harness.engine.FindByName("Sun")->transform.SetLocalRotation(Euler({0, 180, 0}));
    harness.Step();
    Draw();
    int shade = static_cast<int>(255 * WorldRenderer::kAmbient + 0.5f);
    EXPECT_TRUE(Near(At(50, 200), shade, 0, 0)) << At(50, 200);
}

TEST_F(WorldTest, AMeshSharedByPartsIsUploadedOnceAndNearerPartsHideFartherOnes) {
    harness.OpenFixture("World", kWorldScreen);
    auto mesh = TwoSlotQuad();
    MeshRenderer* far = AddQuad(mesh, {0, 0, 8});
    MeshRenderer* near = AddQuad(mesh, {1, 0, 5});
    far->materials = {Material("A", {1, 1, 0, 1})};
    near->materials = {Material("B", {0, 1, 1, 1})}; // one material: every slot
    harness.Step();
    Draw();
    EXPECT_EQ(renderer->world().cachedMeshCount(), 1u);
    EXPECT_TRUE(Near(At(150, 200), 0, 255, 255)) << At(150, 200);
    EXPECT_TRUE(Near(At(20, 200), 255, 255, 0)) << At(20, 200);
}

// Two frames with nothing moved: the second is drawn from one buffer of all
// the parts in world space, in fewer draws, and looks the same, mirrored part,
// outlines and translucent part included. A part that moves is drawn where
// it is now, on the frame it moved and after.
TEST_F(WorldTest, PartsThatStayPutAreDrawnTogetherAndLookTheSame) {
    harness.OpenFixture("World", kWorldScreen);
    auto mesh = TwoSlotQuad();
    MeshRenderer* upper = AddQuad(mesh, {0, 0.6f, 5});
    upper->object().transform.SetLocalScale({1, 0.5f, 1});
    MeshRenderer* mirrored = AddQuad(mesh, {0, -0.6f, 5});
    mirrored->object().transform.SetLocalScale({-1, 0.5f, 1}); // red on the right
    MeshRenderer* glass = AddQuad(mesh, {0, 0, 4});
    glass->object().transform.SetLocalScale({0.1f, 0.5f, 1});
    glass->materials = {Material("Glass", {0, 1, 0, 0.5f})};
    harness.Step();

    Draw();
    const std::vector<std::uint8_t> oneByOne = pixels();
    const std::size_t oneByOneCalls = renderer->world().drawCalls();
    Draw();
    EXPECT_LT(renderer->world().drawCalls(), oneByOneCalls);
    int differing = 0;
    for (std::size_t i = 0; i < oneByOne.size(); ++i) {
        differing += std::abs(oneByOne[i] - pixels()[i]) > 8 ? 1 : 0;
    }
    EXPECT_LE(differing, 20); // rounding on a few edge pixels at most
    EXPECT_TRUE(Near(At(150, 158), 255, 0, 0)) << At(150, 158);
    EXPECT_TRUE(Near(At(20, 158), 0, 0, 255)) << At(20, 158);
    EXPECT_TRUE(Near(At(20, 241), 255, 0, 0)) << At(20, 241);

    upper->object().transform.SetLocalPosition({-4, 0.6f, 5}); // off the screen
    for (int frame = 0; frame < 3; ++frame) {
        Draw();
        EXPECT_TRUE(Near(At(20, 241), 0, 0, 0)) << frame << ": " << At(20, 241);
        EXPECT_TRUE(Near(At(150, 158), 255, 0, 0)) << frame << ": " << At(150, 158);
    }
}

// A box as models bring it: each face its own four vertices.
std::shared_ptr<Mesh> SplitFacedBox() {
    auto mesh = std::make_shared<Mesh>();
    mesh->submeshes.resize(1);
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-0.5f, 0.5f}) {
            Vec3 n(0.0f), u(0.0f), v(0.0f);
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            if (side > 0) {
                std::swap(u, v);
            }
            const auto first = static_cast<std::uint32_t>(mesh->vertices.size());
            // Wound as imported models are: the face normals point out.
            mesh->vertices.insert(mesh->vertices.end(),
                                  {n - u - v, n - u + v, n + u + v, n + u - v});
            mesh->submeshes[0].insert(mesh->submeshes[0].end(),
                                      {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    mesh->MarkChanged();
    return mesh;
}

// Along every row and column that meets the box, the first pixel that is not
// the background is the outline's: the outline runs unbroken round the box,
// its corners and edges included (pushed out along each face's own normal,
// the faces of a box part and leave its edges bare).
TEST_F(WorldTest, TheOutlineRunsUnbrokenRoundABox) {
    harness.OpenFixture("Box", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [
         {"type": "Camera", "backgroundColor": [0, 0, 1, 1]}]},
      {"name": "Sun", "rotation": [30, 20, 0], "components": [{"type": "Light"}]}
    ]})");
    SceneObject* box = harness.engine.CreateObject("Box");
    box->transform.SetLocalPosition({0, 0, 4});
    box->transform.SetLocalRotation(Euler({25, 35, 0}));
    auto* r = box->Add<MeshRenderer>();
    r->mesh = SplitFacedBox();
    r->materials = {Material("White", {1, 1, 1, 1})};
    harness.Step();
    for (int frame = 0; frame < 2; ++frame) { // part by part, then batched
        Draw();
        const Color dark = WorldRenderer::kOutlineColor;
        auto isOutline = [&](Rgba c) {
            return Near(c, static_cast<int>(dark.r * 255 + 0.5f),
                        static_cast<int>(dark.g * 255 + 0.5f),
                        static_cast<int>(dark.b * 255 + 0.5f), 40);
        };
        auto background = [](Rgba c) { return Near(c, 0, 0, 255, 2); };
        int rows = 0, bare = 0;
        auto scan = [&](int x, int y, int dx, int dy) {
            for (; x >= 0 && y >= 0 && x < kWidth && y < kHeight; x += dx, y += dy) {
                if (!background(At(x, y))) {
                    ++rows;
                    bare += isOutline(At(x, y)) ? 0 : 1;
                    return;
                }
            }
        };
        for (int y = 0; y < kHeight; ++y) {
            scan(0, y, 1, 0);
            scan(kWidth - 1, y, -1, 0);
        }
        for (int x = 0; x < kWidth; ++x) {
            scan(x, 0, 0, 1);
            scan(x, kHeight - 1, 0, -1);
        }
        EXPECT_GT(rows, 400) << frame;
        EXPECT_LE(bare, rows / 50)
            << frame << ": " << bare << " of " << rows << " meet the box bare";
    }
    // The batch let the upload's outline normals go: moved and back, the box
    // is batched again from normals made anew, and looks as it did.
    const std::vector<std::uint8_t> batched = pixels();
    box->transform.SetLocalPosition({0.3f, 0, 4});
    Draw();
    Draw();
    box->transform.SetLocalPosition({0, 0, 4});
    Draw();
    Draw();
    EXPECT_TRUE(pixels() == batched);
}

TEST(GpuMeshTest, OutlineNormalsAreSharedWhereFacesMeetAndPointOutOfTheShape) {
    std::vector<GpuMesh::Range> ranges;
    std::vector<float> flat = GpuMesh::FlatVertices(*SplitFacedBox(), ranges);
    std::vector<float> box = GpuMesh::OutlineNormals(flat);
    ASSERT_EQ(box.size(), 36u * 3);
    for (std::size_t v = 0; v < 36; ++v) {
        // Out along the corner's diagonal, whichever face the vertex is of.
        const Vec3 position(flat[v * 6], flat[v * 6 + 1], flat[v * 6 + 2]);
        const Vec3 normal(box[v * 3], box[v * 3 + 1], box[v * 3 + 2]);
        EXPECT_NEAR(glm::dot(normal, glm::normalize(position)), 1.0f, 1e-5f) << v;
    }

    // A sheet with both sides: the faces' normals cancel, and the corners keep
    // a face's instead of none.
    auto sheet = std::make_shared<Mesh>();
    sheet->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    sheet->submeshes = {{0, 1, 2, 0, 2, 1}};
    std::vector<float> both = GpuMesh::OutlineNormals(GpuMesh::FlatVertices(*sheet, ranges));
    ASSERT_EQ(both.size(), 6u * 3);
    for (std::size_t v = 0; v < 6; ++v) {
        EXPECT_NEAR(std::abs(both[v * 3 + 2]), 1.0f, 1e-6f) << v;
    }
}

// Meshes closed round a volume and wound one way are told from the rest:
// only those may have the faces turned from the camera left out.
TEST(GpuMeshTest, AMeshIsClosedWhenEveryEdgeJoinsTwoTrianglesWoundAgainstEachOther) {
    auto reversed = [](std::shared_ptr<Mesh> mesh, std::size_t from, std::size_t to) {
        for (std::size_t t = from; t < to; t += 3) {
            std::swap(mesh->submeshes[0][t + 1], mesh->submeshes[0][t + 2]);
        }
        return mesh;
    };
    auto plus = [](std::shared_ptr<Mesh> a, const std::shared_ptr<Mesh>& b, Vec3 offset) {
        const auto first = static_cast<std::uint32_t>(a->vertices.size());
        for (const Vec3& v : b->vertices) {
            a->vertices.push_back(v + offset);
        }
        for (std::uint32_t i : b->submeshes[0]) {
            a->submeshes[0].push_back(first + i);
        }
        return a;
    };
    auto sheet = std::make_shared<Mesh>(); // one triangle, both sides
    sheet->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    sheet->submeshes = {{0, 1, 2, 0, 2, 1}};
    auto far = SplitFacedBox(); // a box far from the origin
    for (Vec3& v : far->vertices) {
        v = v * 0.01f + Vec3(500, 0, 0);
    }
    using W = GpuMesh::Winding;
    const struct {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        W expected;
    } cases[] = {
        {"box, faces apart", SplitFacedBox(), W::Outward},
        {"box wound inward", reversed(SplitFacedBox(), 0, 36), W::Inward},
        {"small box far away", far, W::Outward},
        {"two boxes", plus(SplitFacedBox(), SplitFacedBox(), {2, 0, 0}), W::Outward},
        {"box with one face turned over", reversed(SplitFacedBox(), 0, 6), W::Open},
        {"box without a face",
         [] {
             auto m = SplitFacedBox();
             m->submeshes[0].resize(30);
             return m;
         }(),
         W::Open},
        {"open plane", TwoSlotQuad(), W::Open},
        {"sheet with both sides", sheet, W::Open},
        {"a box inside out in a box",
         plus(SplitFacedBox(), reversed(SplitFacedBox(), 0, 36), {0.1f, 0, 0}), W::Open},
        {"boxes sharing an edge", plus(SplitFacedBox(), SplitFacedBox(), {1, 1, 0}), W::Open},
    };
    for (const auto& c : cases) {
        std::vector<GpuMesh::Range> ranges;
        EXPECT_EQ(GpuMesh::ClosedWinding(GpuMesh::FlatVertices(*c.mesh, ranges)), c.expected)
            << c.name;
    }
}

// A closed box with its near face red, its far face green and the rest blue,
// straight ahead of the camera: the near face shows whether the box is
// mirrored or not, drawn by itself or batched, and from inside the box its
// far face shows (nothing is left out there). Mirrored through its middle,
// the far face comes near.
TEST_F(WorldTest, OnlyTheFacesTurnedFromTheCameraAreLeftOut) {
    harness.OpenFixture("World", kWorldScreen);
    auto box = SplitFacedBox();
    std::vector<std::uint32_t> all = box->submeshes[0];
    box->submeshes.clear();
    for (std::size_t face = 0; face < 6; ++face) { // -x, +x, -y, +y, -z, +z
        box->submeshes.emplace_back(all.begin() + face * 6, all.begin() + face * 6 + 6);
    }
    box->MarkChanged();
    SceneObject* o = harness.engine.CreateObject("Box");
    auto* r = o->Add<MeshRenderer>();
    r->mesh = box;
    r->materials = {Material("Side", {0, 0, 1, 1}), Material("Side", {0, 0, 1, 1}),
                    Material("Side", {0, 0, 1, 1}), Material("Side", {0, 0, 1, 1}),
                    Material("Near", {1, 0, 0, 1}), Material("Far", {0, 1, 0, 1})};
    for (Material& m : r->materials) {
        m.shader = "Unlit";
    }
    const struct {
        const char* name;
        Vec3 position, scale;
        Rgba expected;
    } cases[] = {
        {"box", {0, 0, 4}, {1, 1, 1}, {255, 0, 0}},
        {"mirrored box", {0, 0, 4}, {-1, 1, 1}, {255, 0, 0}},
        {"box mirrored through its middle", {0, 0, 4}, {-1, -1, -1}, {0, 255, 0}},
        {"camera inside the box", {0, 0, 1}, {8, 8, 8}, {0, 255, 0}},
    };
    for (const auto& c : cases) {
        o->transform.SetLocalPosition(c.position);
        o->transform.SetLocalScale(c.scale);
        harness.Step();
        for (int frame = 0; frame < 2; ++frame) { // by itself, then batched
            Draw();
            EXPECT_TRUE(Near(At(100, 200), c.expected.r, c.expected.g, c.expected.b))
                << c.name << ", frame " << frame << ": " << At(100, 200);
        }
    }
}

TEST_F(WorldTest, ParticlesShowAsRoundDotsOfTheirColour) {
    harness.OpenFixture("Particles", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [
         {"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Burst", "position": [0, 0, 5], "components": [
         {"type": "ParticleEffect", "startSpeed": 0, "gravity": 0, "startSize": 0.3,
          "count": 5, "startColor": [1, 1, 0, 1], "startColor2": [1, 1, 0, 1],
          "playOnLoad": true}]}
    ]})");
    harness.Step();
    ASSERT_GT(harness.engine.FindByName("Burst")->Get<ParticleEffect>()->particles().size(), 0u);
    Draw();
    EXPECT_GT(renderer->particles().particlesDrawn(), 0u);
    EXPECT_TRUE(Near(At(100, 200), 255, 255, 0, 8)) << At(100, 200);
    // 0.3 units at 5 units away: dots of about 21 pixels, round, so the
    // corners of their squares stay dark.
    EXPECT_TRUE(Near(At(105, 200), 255, 255, 0, 8)) << At(105, 200);
    EXPECT_TRUE(Near(At(109, 209), 0, 0, 0, 8)) << At(109, 209);
}

// 200 × 400 pixels: the canvas is 1080 × 2160 units.
constexpr const char* kUiScreen = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "A", "components": [
       {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [0.5, 0.5]},
       {"type": "Image", "color": [1, 0, 0, 1]}]},
    {"name": "B", "components": [
       {"type": "UiRect", "lowerLeftAnchor": [0.25, 0.25], "upperRightAnchor": [0.75, 0.75]},
       {"type": "Image", "color": [0, 1, 0, 1]}]},
    {"name": "Press", "components": [
       {"type": "UiRect", "lowerLeftAnchor": [0.5, 0.75], "upperRightAnchor": [1, 1]},
       {"type": "Image"}, {"type": "Button"}]},
    {"name": "Faded", "components": [
       {"type": "UiRect", "lowerLeftAnchor": [0, 0.75], "upperRightAnchor": [0.5, 1]},
       {"type": "Image"}]},
    {"name": "View", "components": [
       {"type": "UiRect", "lowerLeftAnchor": [0.5, 0], "upperRightAnchor": [1, 0.25]},
       {"type": "ScrollView", "content": {"ref": "./Content"}}],
     "children": [
       {"name": "Content", "components": [
          {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1],
           "lowerLeftOffset": [0, -2000], "upperRightOffset": [0, 2000]},
          {"type": "Image", "color": [0, 0, 1, 1]}]}]}
  ]}
]})";

TEST_F(GlTest, ImagesDrawBackToFrontWithPressedLooksFadesAndClipping) {
    harness.OpenFixture("Ui", kUiScreen);
    harness.Step();
    harness.engine.FindByName("Faded")->Get<Image>()->CrossFadeAlpha(0, 0, true);
    harness.engine.FindByName("Press")->Get<Button>()->pressedVisual = true;
    Draw();
    EXPECT_TRUE(Near(At(25, 50), 255, 0, 0)) << At(25, 50);
    EXPECT_TRUE(Near(At(75, 150), 0, 255, 0)) << "later sibling on top: " << At(75, 150);
    int pressed = static_cast<int>(255 * UiRenderer::kPressedShade + 0.5f);
    EXPECT_TRUE(Near(At(150, 350), pressed, pressed, pressed)) << At(150, 350);
    EXPECT_TRUE(Near(At(50, 350), 0, 0, 0)) << "faded out: " << At(50, 350);
    EXPECT_TRUE(Near(At(150, 50), 0, 0, 255)) << "inside the viewport: " << At(150, 50);
    EXPECT_TRUE(Near(At(175, 150), 0, 0, 0)) << "clipped above the viewport: " << At(175, 150);

    harness.engine.FindByName("Press")->Get<Button>()->pressedVisual = false;
    Draw();
    EXPECT_TRUE(Near(At(150, 350), 255, 255, 255)) << At(150, 350);
}

// The interface's fragment work as the frame statistics report it: each
// quad's pixels inside its clip rectangle and the drawing area.
TEST_F(GlTest, TheBatchCountsThePixelsItsQuadsCover) {
    UiBatch batch;
    batch.Begin(kWidth, kHeight);
    auto quad = [&](float x, float y, float w, float h) {
        const Vec2 corners[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
        const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        batch.AddQuad(corners, uvs, Color::White(), 0, UiBatch::Kind::Image);
    };
    quad(10, 10, 10, 20);                    // whole: 200
    quad(-5, 0, 10, 10);                     // half off the left edge: 50
    quad(kWidth - 4.0f, 30, 8, 10);          // half off the right edge: 40
    batch.SetClip(ClipRect{10, 10, 5, 100}); // a quarter of the next quad's width
    quad(10, 10, 20, 20);                    // 100
    batch.SetClip(ClipRect{100, 100, 10, 10});
    quad(10, 10, 20, 20); // outside its clip: 0
    EXPECT_NEAR(batch.pixelsCovered(), 390.0, 1e-3);
    batch.End();
}

// What a later opaque rectangle covers is left out of the rectangles below
// it (a picture's texture coordinates carried to the pieces round it), and
// the picture is the same as when everything is drawn whole. Translucent
// rectangles and what is not a plain rectangle cover nothing; a clipped one
// covers only what shows of it.
TEST_F(GlTest, TheBatchLeavesOutWhatOpaqueRectanglesCoverAndLooksTheSame) {
    GLuint textures[2];
    glGenTextures(2, textures);
    const GLuint picture = textures[0], white = textures[1];
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 16; ++i) {
        texels.insert(texels.end(), {static_cast<std::uint8_t>(i * 16), 80,
                                     static_cast<std::uint8_t>(255 - i * 16), 255});
    }
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    const std::uint8_t one[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, one);

    UiBatch batch;
    auto draw = [&](bool markOpaque) {
        batch.Begin(kWidth, kHeight);
        auto quad = [&](float x, float y, float w, float h, GLuint texture, Color color,
                        bool opaque) {
            UiVertex v[6];
            const Vec2 corners[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
            const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
            int k = 0;
            for (int i : {0, 1, 2, 0, 2, 3}) {
                v[k++] = UiVertex{corners[i], uvs[i], color};
            }
            batch.Add(v, 6, texture, UiBatch::Kind::Image, opaque && markOpaque);
        };
        quad(0, 0, kWidth, kHeight, picture, Color::White(), true); // 80,000 px
        quad(50, 50, 100, 100, white, {0, 1, 0, 1}, true);          // covers 10,000
        quad(0, 300, kWidth, 50, white, {1, 1, 1, 0.5f}, true);     // translucent: covers nothing
        batch.SetClip(ClipRect{150, 150, 20, 20});
        quad(150, 150, 100, 100, white, {0, 0, 1, 1}, true); // covers 400
        batch.SetClip(std::nullopt);
        const UiVertex triangle[3] = {{{0, 200}, {0, 0}, {1, 1, 0, 1}},
                                      {{40, 260}, {0, 0}, {1, 1, 0, 1}},
                                      {{80, 200}, {0, 0}, {1, 1, 0, 1}}};
        batch.Add(triangle, 3, white, UiBatch::Kind::Image, markOpaque); // not a rectangle
        batch.HideCovered();
    };
    DrawInto([&] {
        draw(false);
        EXPECT_NEAR(batch.pixelsCovered(), 80000 + 10000 + 10000 + 400 + 2400, 1e-2);
        EXPECT_EQ(batch.quads(), 4u);
        batch.End();
    });
    const std::vector<std::uint8_t> whole = pixels();
    DrawInto([&] {
        draw(true);
        EXPECT_NEAR(batch.pixelsCovered(), 80000 - 10000 - 400 + 10000 + 10000 + 400 + 2400, 1e-2);
        EXPECT_GT(batch.quads(), 4u) << "the picture in pieces round what covers it";
        batch.End();
    });
    int differ = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        differ += std::abs(int(whole[i]) - int(pixels()[i])) > 1 ? 1 : 0;
    }
    EXPECT_EQ(differ, 0) << "the same picture";
    EXPECT_TRUE(Near(At(100, 100), 0, 255, 0)) << At(100, 100);
    EXPECT_TRUE(Near(At(160, 160), 0, 0, 255)) << At(160, 160);
    glDeleteTextures(2, textures);
}

// A picture with a label on it, four times in a row: two draws, each label on
// its picture (and none for what lies off the screen). Something drawn like an earlier batch but
// over a later one stays on top of it.
TEST_F(GlTest, TheBatchJoinsWhatLiesApartAndKeepsTheOrderWhereThingsOverlap) {
    GLuint textures[2];
    glGenTextures(2, textures);
    const std::uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels[i]);
    }
    const GLuint red = textures[0], green = textures[1];
    UiBatch batch;
    auto quad = [&](float x, float y, float size, GLuint texture) {
        const Vec2 corners[4] = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
        const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        batch.AddQuad(corners, uvs, Color::White(), texture, UiBatch::Kind::Image);
    };

    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        quad(-100, 0, 40, green); // off the screen: left out
        for (int i = 0; i < 4; ++i) {
            quad(i * 50.0f, 0, 40, red);         // the picture
            quad(i * 50.0f + 10, 10, 20, green); // its label
        }
        batch.End();
    });
    EXPECT_EQ(batch.drawCalls(), 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(At(i * 50 + 20, 20), 0, 255, 0)) << i << ": " << At(i * 50 + 20, 20);
        EXPECT_TRUE(Near(At(i * 50 + 5, 5), 255, 0, 0)) << i << ": " << At(i * 50 + 5, 5);
    }

    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        quad(0, 100, 40, red);
        quad(10, 110, 20, green);
        quad(15, 115, 10, red); // over the green one
        batch.End();
    });
    EXPECT_EQ(batch.drawCalls(), 3u);
    EXPECT_TRUE(Near(At(20, 120), 255, 0, 0)) << At(20, 120);
    EXPECT_TRUE(Near(At(12, 112), 0, 255, 0)) << At(12, 112);
    glDeleteTextures(2, textures);
}

TEST_F(GlTest, FillAmountsDrawTheirShare) {
    harness.OpenFixture("Fill", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0.5]},
           {"type": "Image", "imageType": "Filled", "fillAmount": 0.25}]},
        {"name": "Dial", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0.5], "upperRightAnchor": [1, 1]},
           {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillOrigin": 2,
            "fillAmount": 0.5}]}]}]})");
    harness.Step();
    Draw();
    // A quarter from the left; half a turn clockwise from the top: the right half.
    EXPECT_TRUE(Near(At(40, 100), 255, 255, 255)) << At(40, 100);
    EXPECT_TRUE(Near(At(60, 100), 0, 0, 0)) << At(60, 100);
    EXPECT_TRUE(Near(At(150, 300), 255, 255, 255)) << At(150, 300);
    EXPECT_TRUE(Near(At(50, 300), 0, 0, 0)) << At(50, 300);
}

TEST_F(GlTest, LabelsDrawTheirGlyphsInsideTheirRectangle) {
    if (!renderer->ui().font()) {
        GTEST_SKIP() << "no font at " << PH_FONT_FILE;
    }
    harness.OpenFixture("Label", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0.5], "upperRightAnchor": [1, 0.75]},
           {"type": "Text", "text": "已更新 Hi", "fontSize": 160, "color": [1, 1, 1, 1]}]}]}]})");
    harness.Step();
    Draw();
    int inside = CountDifferent(0, 200, 200, 300, {0, 0, 0, 255});
    EXPECT_GT(inside, 300);
    EXPECT_EQ(CountDifferent(0, 0, 200, 190, {0, 0, 0, 255}), 0);
    EXPECT_TRUE(renderer->ui().font()->Has(U'已'));
    EXPECT_FALSE(renderer->ui().font()->Get(U'更').advance <= 0);
}

// A glyph's halo in one quad shows what its eight moved copies drawn one over
// another show.
TEST_F(GlTest, AHaloInOneQuadLooksAsItsEightCopiesDrawnInTurn) {
    if (!renderer->ui().font()) {
        GTEST_SKIP() << "no font at " << PH_FONT_FILE;
    }
    FontAtlas& font = *renderer->ui().font();
    const FontAtlas::Glyph g = font.Get(U'R');
    ASSERT_TRUE(g.visible);
    const float scale = 3.0f; // a 144-pixel glyph
    const float step = 0.08f * 48.0f * scale;
    const Vec2 lo(40, 150), size((g.x1 - g.x0) * scale, (g.y1 - g.y0) * scale);
    const Vec2 corners[4] = {lo, lo + Vec2(0, size.y), lo + size, lo + Vec2(size.x, 0)};
    const Vec2 uvs[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
    const Color halo{1, 1, 1, 0.85f};
    UiBatch batch;
    auto quad = [&](Vec2 offset, float haloWidth) {
        UiVertex v[6];
        int k = 0;
        for (int i : {0, 1, 2, 0, 2, 3}) {
            v[k++] = UiVertex{corners[i] + offset, uvs[i], halo, haloWidth};
        }
        batch.Add(v, 6, font.texture(), UiBatch::Kind::Text);
    };
    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        for (Vec2 o : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1), Vec2(0.7f, 0.7f),
                       Vec2(-0.7f, 0.7f), Vec2(0.7f, -0.7f), Vec2(-0.7f, -0.7f)}) {
            quad(o * step, 0);
        }
        batch.End();
    });
    const std::vector<std::uint8_t> copies = pixels();
    DrawInto([&] {
        batch.Begin(kWidth, kHeight);
        quad(Vec2(0), step);
        batch.End();
    });
    int lit = 0, differ = 0;
    for (std::size_t i = 0; i < copies.size(); i += 4) {
        lit += copies[i] > 128 ? 1 : 0;
        differ += std::abs(int(copies[i]) - int(pixels()[i])) > 4 ? 1 : 0;
    }
    ASSERT_GT(lit, 1000);
    EXPECT_LT(differ, lit / 200) << "of " << lit << " pixels the halo covers";
}

TEST_F(GlTest, ALabelRedrawsWhenItsTextOrRectangleChanges) {
    if (!renderer->ui().font()) {
        GTEST_SKIP() << "no font at " << PH_FONT_FILE;
    }
    harness.OpenFixture("Label", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0.5], "upperRightAnchor": [1, 0.75]},
           {"type": "Text", "text": "W", "fontSize": 120, "alignment": "UpperLeft",
            "color": [1, 1, 1, 1]}]}]}]})");
    harness.Step();
    Draw();
    const Rgba black{0, 0, 0, 255};
    ASSERT_GT(CountDifferent(0, 200, 100, 300, black), 0);
    EXPECT_EQ(CountDifferent(100, 200, 200, 300, black), 0);
    Text* label = harness.engine.FindByName("Label")->Get<Text>();
    label->text = "WWWWWWWW";
    Draw();
    EXPECT_GT(CountDifferent(100, 200, 200, 300, black), 0) << "the new text";
    harness.engine.FindByName("Label")->Get<UiRect>()->lowerLeftAnchor = Vec2(0, 0);
    harness.engine.FindByName("Label")->Get<UiRect>()->upperRightAnchor = Vec2(1, 0.25f);
    harness.Step();
    Draw();
    EXPECT_EQ(CountDifferent(0, 200, 200, 300, black), 0) << "the label moved";
    EXPECT_GT(CountDifferent(0, 0, 200, 100, black), 0);
}

TEST_F(GlTest, AnImageRedrawsWhenItsSpriteChanges) {
    harness.OpenFixture("Sprite", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Picture", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1]},
           {"type": "Image", "sprite": "Sprites/Clear"}]}]}]})");
    std::filesystem::create_directories(harness.assets / "resources/Sprites");
    Screenshot::WritePng(harness.assets / "resources/Sprites/Clear.png", 2, 2,
                         std::vector<std::uint8_t>(16, 0));
    Screenshot::WritePng(harness.assets / "resources/Sprites/Red.png", 2, 2,
                         {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
    harness.Step();
    Draw();
    EXPECT_TRUE(Near(At(100, 200), 0, 0, 0)) << At(100, 200);
    Image* image = harness.engine.FindByName("Picture")->Get<Image>();
    image->sprite = "Sprites/Red";
    Draw();
    EXPECT_TRUE(Near(At(100, 200), 255, 0, 0)) << At(100, 200);
    image->sprite = "";
    Draw();
    EXPECT_TRUE(Near(At(100, 200), 255, 255, 255)) << At(100, 200);
    image->sprite = "Sprites/Clear";
    Draw();
    EXPECT_TRUE(Near(At(100, 200), 0, 0, 0)) << At(100, 200);
}

// A frame that would show what the last one drew says so, and each kind of
// change to what is shown says it changed: the window keeps its picture only
// when nothing it shows differs.
TEST_F(WorldTest, PrepareTellsAFrameThatShowsWhatTheLastOneDrew) {
    harness.OpenFixture("Changes", R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [
         {"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Sun", "rotation": [0, 0, 0], "components": [{"type": "Light"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [0.5, 0.25]},
           {"type": "Image", "color": [0, 1, 0, 1]}]},
        {"name": "Label", "components": [
           {"type": "UiRect", "lowerLeftAnchor": [0, 0.75], "upperRightAnchor": [1, 1]},
           {"type": "Text", "text": "1", "fontSize": 40, "color": [1, 1, 1, 1]}]}]}]})");
    MeshRenderer* quad = AddQuad(TwoSlotQuad(), {0, 0, 5});
    Engine& engine = harness.engine;
    harness.Step();
    target.Resize(kWidth, kHeight);
    auto prepare = [&] { return renderer->Prepare(engine, kWidth, kHeight); };
    ASSERT_TRUE(prepare()) << "nothing drawn yet";
    renderer->Submit(target.framebuffer());
    harness.Step();
    EXPECT_FALSE(prepare()) << "a frame alike the last";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a slot's colour",
         [&] {
             quad->materials[1].color = {1, 1, 0, 1};
         }},
        {"a part moved",
         [&] {
             quad->object().transform.SetLocalPosition({0.5f, 0, 5});
         }},
        {"a part hidden", [&] { quad->enabled = false; }},
        {"the camera turned",
         [&] {
             engine.FindByName("Camera")->transform.SetLocalRotation(Euler({0, 5, 0}));
         }},
        {"the background",
         [&] { engine.FindByName("Camera")->Get<Camera>()->backgroundColor.g = 1; }},
        {"an image's colour",
         [&] {
             engine.FindByName("Panel")->Get<Image>()->color = {1, 0, 1, 1};
         }},
        {"a label's text", [&] { engine.FindByName("Label")->Get<Text>()->text.append("2"); }},
        {"a panel deactivated", [&] { engine.FindByName("Panel")->Deactivate(); }},
        {"the picture lost", [&] { renderer->Invalidate(); }},
    };
    for (const Change& change : changes) {
        change.make();
        harness.Step();
        EXPECT_TRUE(prepare()) << change.what;
        renderer->Submit(target.framebuffer());
        harness.Step();
        EXPECT_FALSE(prepare()) << "after " << change.what << ", drawn, a frame alike";
    }
    // The changes drawn: the picture is that of the last state.
    Draw();
    EXPECT_TRUE(Near(At(25, 25), 0, 255, 0))
        << "the background where the panel was: " << At(25, 25);
}

} // namespace
} // namespace ph::test
