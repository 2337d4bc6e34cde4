// Ray casts: the per-mesh hierarchy against a brute-force test of every
// triangle, and CastRay over the colliders of a scene.

#include "platform/3d/RayCast.h"
#include "platform/3d/Bvh.h"
#include "platform/3d/Collider.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace ph {
namespace {

using test::Harness;

// Puts a unit cube in the scene that CastRay can meet. The cube reaches half a unit to each side
// of its position, so a box at z = 5 is met from the origin at 4.5. The distances expected below
// rest on this.
SceneObject* AddCube(Engine& engine, const std::string& name, Vec3 position,
                     SceneObject* parent = nullptr) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->transform.SetLocalPosition(position);
    auto* renderer = o->Add<MeshRenderer>();
    renderer->mesh = Mesh::CreateCube();
    renderer->materials = {Material("Box")};
    o->Add<Collider>(); // no mesh of its own: uses the renderer's
    return o;
}

// Compares each axis on its own, so a failure names the component that is off, and the test goes
// on after it.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// [SECTION] The hierarchy of one mesh

// Random triangles of every size, some stacked on one spot and some degenerate,
// so that the build meets its awkward cases.
Mesh TriangleSoup(unsigned seed, int count) {
    // The seed fixes the triangles, so a failure reported with its seed and ray number can be run
    // again.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), size(0.01f, 3.0f);
    Mesh mesh;
    mesh.submeshes.resize(3);
    for (int i = 0; i < count; ++i) {
        Vec3 centre(place(random), place(random), place(random));
        if (i % 7 == 0) {
            centre = Vec3(1, 1, 1); // many triangles around one centroid
        }
        // Corners are offset by up to `s` on each axis: `place` gives -10 to 10 and is scaled by s
        // / 10. With s = 3 a corner lies at most 3 from the centre on each axis, so the soup stays
        // within -13 to 13.
        float s = size(random);
        Vec3 a = centre + Vec3(place(random), place(random), place(random)) * (s / 10.0f);
        Vec3 b = centre + Vec3(place(random), place(random), place(random)) * (s / 10.0f);
        Vec3 c = i % 11 == 0
                     ? a + (b - a) * 2.0f // collinear: no area
                     : centre + Vec3(place(random), place(random), place(random)) * (s / 10.0f);
        // Taken before the corners are added, so it is the index of `a`. No vertices are shared:
        // triangle 2 uses vertices 6, 7 and 8.
        auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
        // Triangles are dealt to the three submeshes in turn, so a triangle's place in the soup is
        // not its number in the hierarchy. With 3,000 triangles, number 4 here becomes the second
        // of submesh 1, which is triangle 1001 when counted submesh after submesh.
        mesh.submeshes[i % 3].insert(mesh.submeshes[i % 3].end(), {base, base + 1, base + 2});
    }
    return mesh;
}

// Casts the same rays through the hierarchy and through a plain loop over the triangles, which
// uses no hierarchy and so serves as the reference. `Meets` is held to the same answers.
TEST(BvhTest, AgreesWithBruteForceOnRandomTriangles) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Mesh mesh = TriangleSoup(seed, 3000);
        const Bvh& bvh = mesh.bvh();
        // The limit has to hold although one triangle in seven lies around the same point, where
        // splitting by position separates them poorly.
        EXPECT_LE(bvh.depth(), 100);
        // A seed apart from the soup's own, so that the rays do not repeat the numbers that placed
        // the triangles.
        std::mt19937 random(seed + 100);
        // Slightly wider than the soup's reach of 13, so rays start both among the triangles and
        // outside them.
        std::uniform_real_distribution<float> place(-14.0f, 14.0f);
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            Vec3 origin(place(random), place(random), place(random));
            // The second term pulls the ray towards the middle so that enough rays meet something:
            // from (10, 0, 0) it adds (-0.7, 0, 0) to a random part of up to 1.4 on each axis. The
            // direction is left unnormalised, and distances are in multiples of it.
            Vec3 direction =
                Vec3(place(random), place(random), place(random)) * 0.1f - origin * 0.07f;
            Bvh::Hit fast, slow;
            bool f = bvh.CastRay(origin, direction, INFINITY, fast);
            bool s = Bvh::CastRayBruteForce(mesh.vertices, mesh.submeshes, origin, direction,
                                            INFINITY, slow);
            // Stops the test on a mismatch, since the distances compared below mean nothing when
            // one of the two casts missed.
            ASSERT_EQ(f, s) << "seed " << seed << " ray " << i;
            // Whether it meets anything, within the nearest hit's reach or short of it.
            EXPECT_EQ(bvh.Meets(origin, direction, INFINITY), f) << "seed " << seed << " ray " << i;
            if (f) {
                // The reach is inclusive: a limit equal to the nearest distance still meets the
                // triangle, while one a thousandth shorter must not. The second check needs a
                // distance above zero, because 0 * 0.999 is still 0.
                EXPECT_TRUE(bvh.Meets(origin, direction, fast.distance)) << i;
                EXPECT_FALSE(bvh.Meets(origin, direction, fast.distance * 0.999f)) << i;
                ++hits;
                // The tolerance grows with the distance, as float rounding does: 1e-5 near zero,
                // 1e-4 at a distance of 9.
                EXPECT_NEAR(fast.distance, slow.distance, 1e-5f * (1.0f + slow.distance));
                // Running totals of triangles turn a triangle number into its submesh. Here they
                // are 1000 and 2000, so triangle 1500 must report submesh 1.
                int first = static_cast<int>(mesh.submeshes[0].size() / 3);
                int second = first + static_cast<int>(mesh.submeshes[1].size() / 3);
                EXPECT_EQ(fast.submesh, fast.triangle < first    ? 0
                                        : fast.triangle < second ? 1
                                                                 : 2)
                    << "triangles are counted submesh after submesh";
            }
        }
        // Without this the comparison could pass on rays that all miss.
        EXPECT_GT(hits, 100);
    }
}

TEST(BvhTest, EdgeCases) {
    // One unit square in the z = 0 plane (two triangles), facing -z.
    Mesh square;
    // Vertices 0 to 3 are the square's corners. Vertices 4 to 6 lie on one line, so the triangle
    // they make has no area.
    square.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
    square.submeshes = {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 0, 1, 99}}; // degenerate, out of range
    const Bvh& bvh = square.bvh();
    // The two triangles of the square and the one without area are counted. The fourth names
    // vertex 99 of a mesh that has seven.
    EXPECT_EQ(bvh.triangleCount(), 3u) << "the out-of-range triangle is left out";

    struct Case {
        const char* name;
        Vec3 origin, direction;
        // Measured like `distance`, in multiples of `direction`, and inclusive: a limit of 2 still
        // reaches the face 2 away, 1.5 does not.
        float maxDistance;
        bool hit;
        // Compared when `hit` is true; cases that miss put 0 here.
        float distance;
    } cases[] = {
        {"straight on", {0.25f, 0.5f, -2}, {0, 0, 1}, INFINITY, true, 2},
        {"from behind (two-sided)", {0.25f, 0.5f, 3}, {0, 0, -1}, INFINITY, true, 3},
        {"unnormalised direction counts in its multiples",
         {0.25f, 0.5f, -2},
         {0, 0, 4},
         INFINITY,
         true,
         0.5f},
        {"on the shared edge", {0.5f, 0.5f, -1}, {0, 0, 1}, INFINITY, true, 1},
        {"beyond maxDistance", {0.25f, 0.5f, -2}, {0, 0, 1}, 1.5f, false, 0},
        {"exactly at maxDistance", {0.25f, 0.5f, -2}, {0, 0, 1}, 2.0f, true, 2},
        {"pointing away", {0.25f, 0.5f, -2}, {0, 0, -1}, INFINITY, false, 0},
        {"parallel, in the plane", {-1, 0.5f, 0}, {1, 0, 0}, INFINITY, false, 0},
        {"parallel, off the plane", {-1, 0.5f, 0.1f}, {1, 0, 0}, INFINITY, false, 0},
        {"along the degenerate triangle", {4, 4, 4}, {1, 1, 1}, INFINITY, false, 0},
        {"starting on the face", {0.25f, 0.5f, 0}, {0, 0, 1}, INFINITY, true, 0},
        {"zero direction", {0.25f, 0.5f, -2}, {0, 0, 0}, INFINITY, false, 0},
        {"NaN maxDistance", {0.25f, 0.5f, -2}, {0, 0, 1}, NAN, false, 0},
    };
    for (const Case& c : cases) {
        Bvh::Hit fast, slow;
        // The hierarchy and the plain loop must each give the expected answer, so an error common
        // to both is caught too, which comparing them with each other would not show.
        EXPECT_EQ(bvh.CastRay(c.origin, c.direction, c.maxDistance, fast), c.hit) << c.name;
        EXPECT_EQ(Bvh::CastRayBruteForce(square.vertices, square.submeshes, c.origin, c.direction,
                                         c.maxDistance, slow),
                  c.hit)
            << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(fast.distance, c.distance) << c.name;
            EXPECT_FLOAT_EQ(slow.distance, c.distance) << c.name;
            // The square is all of submesh 0. Submesh 1 holds just the triangle without area and
            // the one left out, and neither can be hit.
            EXPECT_EQ(fast.submesh, 0) << c.name;
        }
    }
}

// From inside, the ray has no entry point into the root box ahead of it, and the faces are met
// from their back. The cube reaches 1 from its centre, so the casts meet z = 1 after 1 and, from z
// = -0.5, z = -1 after 0.5.
TEST(BvhTest, RayStartingInsideTheRootBoxFindsTheNearestFace) {
    std::shared_ptr<Mesh> cube = Mesh::CreateCube(2.0f);
    Bvh::Hit hit;
    ASSERT_TRUE(cube->bvh().CastRay({0, 0, 0}, {0, 0, 1}, INFINITY, hit));
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    ASSERT_TRUE(cube->bvh().CastRay({0, 0, -0.5f}, {0, 0, -1}, INFINITY, hit));
    EXPECT_FLOAT_EQ(hit.distance, 0.5f);
}

// Parts whose triangles span almost nothing (less than the smallest normal
// float) or almost the whole float range build a sound hierarchy.
TEST(BvhTest, DegenerateAndExtremeExtentsBuildAndAgreeWithBruteForce) {
    struct Case {
        const char* name;
        // Multiplied by up to 4 on either side of zero. For 6e37 the triangles lie between about
        // -2.4e38 and 2.4e38, a span of 4.8e38, which is more than a float can hold (about
        // 3.4e38), so a plain subtraction of the two ends gives infinity.
        float spread; // centroids this far apart along x
        float size;   // triangle size
    } cases[] = {
        {"centroids 1e-39 apart", 1e-39f, 1.0f},
        {"centroids 1e-45 apart", 1e-45f, 1.0f},
        {"a span near the float range", 6e37f, 1e37f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        mesh.submeshes.resize(1);
        for (int i = 0; i < 64; ++i) {
            // Odd and even triangles go to opposite sides, in steps of 0 to 4 spreads: triangle 9
            // lands at +4 spreads, triangle 4 at -4, and every fifth one at zero.
            float x = (i % 2 ? 1.0f : -1.0f) * c.spread * static_cast<float>(i % 5);
            auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            // Stacks the triangles along the ray, a hundredth of their size apart, so that they
            // have different distances even where their x positions nearly coincide.
            float z = static_cast<float>(i) * (c.size * 0.01f);
            // With a spread of 1e-39 and a size of 1, x - size rounds to exactly -1 and x + size
            // to 1. The middle corner alone keeps the tiny offset.
            mesh.vertices.insert(
                mesh.vertices.end(),
                {{x - c.size, -c.size, z}, {x, c.size, z}, {x + c.size, -c.size, z}});
            mesh.submeshes[0].insert(mesh.submeshes[0].end(), {base, base + 1, base + 2});
        }
        const Bvh& bvh = mesh.bvh();
        // No triangle may be dropped for its extreme coordinates.
        EXPECT_EQ(bvh.triangleCount(), 64u);
        EXPECT_LE(bvh.depth(), 100);
        Bvh::Hit fast, slow;
        // Starts one triangle size in front of the first triangle, which lies at z = 0. For size 1
        // that one is met at distance 1, with the others behind it.
        Vec3 origin(0, 0, -c.size), direction(0, 0, 1);
        ASSERT_EQ(bvh.CastRay(origin, direction, INFINITY, fast),
                  Bvh::CastRayBruteForce(mesh.vertices, mesh.submeshes, origin, direction, INFINITY,
                                         slow));
        // Exact equality, unlike the random test above: the hierarchy may choose which triangles
        // to test but must not alter the distance.
        EXPECT_EQ(fast.distance, slow.distance);
    }
}

// A mesh without vertices or submeshes must still give a hierarchy that can be cast against.
TEST(BvhTest, EmptyMeshHitsNothing) {
    Mesh empty;
    Bvh::Hit hit;
    EXPECT_FALSE(empty.bvh().CastRay({0, 0, 0}, {0, 0, 1}, INFINITY, hit));
}

// [SECTION] Ray casts over the scene's colliders

TEST(RayCastTest, NearestEnabledColliderOnARayCastLayer) {
    Harness h;
    SceneObject* near = AddCube(h.engine, "Near", {0, 0, 5});
    SceneObject* far = AddCube(h.engine, "Far", {0, 0, 10});
    Ray ray({0, 0, 0}, {0, 0, 2});
    RayHit hit;

    // The direction was given with length 2, yet the distance is 4.5 and not 2.25: scene casts
    // measure in world units, whereas `Bvh` counts in multiples of the direction.
    ASSERT_TRUE(CastRay(h.engine, ray, hit));
    EXPECT_EQ(&hit.collider->object(), near);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    ExpectNear(hit.point, {0, 0, 4.5f});
    ExpectNear(hit.normal, {0, 0, -1});
    EXPECT_EQ(hit.submeshIndex, 0);

    // The near box's front face is at 4.5, so a limit of 4 ends short of it.
    EXPECT_FALSE(CastRay(h.engine, ray, hit, 4.0f)) << "maxDistance";

    // With the near collider disabled the ray passes through it to the far box, whose front face
    // is at 10 - 0.5 = 9.5.
    near->Get<Collider>()->enabled = false;
    ASSERT_TRUE(CastRay(h.engine, ray, hit));
    EXPECT_EQ(&hit.collider->object(), far);
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);

    far->layer = kIgnoreRayCastLayer;
    EXPECT_FALSE(CastRay(h.engine, ray, hit));
    // The mask has one bit per layer. The default leaves this layer out, and naming its bit brings
    // the same collider back.
    ASSERT_TRUE(CastRay(h.engine, ray, hit, INFINITY, 1 << kIgnoreRayCastLayer));
    EXPECT_EQ(&hit.collider->object(), far);

    // Moved to an ordinary layer first, so that the miss that follows can come from the
    // deactivation alone.
    far->layer = 5;
    far->Deactivate();
    EXPECT_FALSE(CastRay(h.engine, ray, hit)) << "inactive objects are skipped";
}

// RayMeetsObject asks one object's colliders alone, behind others or not, with
// what CastRay skips skipped; a grid of rays over a turned, nested part agrees
// with CastRay wherever that hits the part.
TEST(RayCastTest, RayMeetsObjectTestsOneObjectAsCastRayDoes) {
    Harness h;
    SceneObject* near = AddCube(h.engine, "Near", {0, 0, 5});
    SceneObject* parent = h.engine.CreateObject("Parent");
    parent->transform.SetLocalPosition({0, 0, 10});
    parent->transform.SetLocalRotation(AngleAxis(30, kUp));
    parent->transform.SetLocalScale({2, 2, 2});
    SceneObject* far = AddCube(h.engine, "Far", {0.3f, 0, 0}, parent);
    const Ray ahead({0, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(RayMeetsObject(h.engine, ahead, *near));
    EXPECT_TRUE(RayMeetsObject(h.engine, ahead, *far)) << "hidden behind Near, still met";
    // The part is a box 2 wide, turned by 30 degrees and centred near z = 9.7. Its nearest corner
    // is at about z = 8.3, which a reach of 7 does not get to.
    EXPECT_FALSE(RayMeetsObject(h.engine, ahead, *far, 7.0f)) << "maxDistance";
    EXPECT_FALSE(RayMeetsObject(h.engine, Ray({0, 5, 0}, {0, 0, 1}), *far)) << "passes above";
    EXPECT_FALSE(RayMeetsObject(h.engine, ahead, *parent)) << "no collider of its own";

    int agreed = 0;
    for (int y = -12; y <= 12; ++y) {
        for (int x = -12; x <= 12; ++x) {
            const Ray ray({x * 0.25f, y * 0.25f, 0}, {0, 0, 1});
            RayHit hit;
            // True when the part is the nearest thing on the ray. Rays stopped by Near give false
            // here although the part may lie behind it.
            const bool onFar = CastRay(h.engine, ray, hit) && &hit.collider->object() == far;
            const bool meets = RayMeetsObject(h.engine, ray, *far);
            // Checked in one direction only: a hit on the part means it is met, but a part that is
            // met may be hidden behind Near. The comparison with the collider's own cast below
            // covers both directions.
            EXPECT_TRUE(!onFar || meets) << x << ", " << y;
            RayHit own;
            EXPECT_EQ(meets, far->Get<Collider>()->CastRay(ray, INFINITY, own)) << x << ", " << y;
            agreed += onFar;
        }
    }
    EXPECT_GT(agreed, 20) << "the grid reaches the part beside Near";

    far->Get<Collider>()->enabled = false;
    EXPECT_FALSE(RayMeetsObject(h.engine, ahead, *far)) << "disabled collider";
    // Each condition is put back before the next is tried, so that every miss has a single cause.
    far->Get<Collider>()->enabled = true;
    far->layer = kIgnoreRayCastLayer;
    EXPECT_FALSE(RayMeetsObject(h.engine, ahead, *far));
    EXPECT_TRUE(RayMeetsObject(h.engine, ahead, *far, INFINITY, 1 << kIgnoreRayCastLayer));
    far->layer = 0;
    parent->Deactivate();
    EXPECT_FALSE(RayMeetsObject(h.engine, ahead, *far)) << "inactive parent";
}

// Checks that distances, points and normals come back in world space when a part has a turned,
// scaled parent and an uneven scale of its own.
TEST(RayCastTest, RotatedScaledNestedObjects) {
    Harness h;
    // The parent turns +z to +x and doubles sizes; the child sits 2 units along
    // world +x from it, a box 2 wide, 6 tall and 2 deep centred at (2, 0, 10).
    SceneObject* parent = h.engine.CreateObject("Parent");
    parent->transform.SetLocalPosition({0, 0, 10});
    parent->transform.SetLocalRotation(AngleAxis(90, kUp));
    parent->transform.SetLocalScale({2, 2, 2});
    // The offset (0, 0, 1) is doubled and turned to (2, 0, 0), then added to the parent's (0, 0,
    // 10), which gives the centre (2, 0, 10).
    SceneObject* child = AddCube(h.engine, "Child", {0, 0, 1}, parent);
    // Stretched in y alone: times the parent's 2 the box is 6 tall, so its top is at y = 3. The
    // ray at y = 2.5 meets it and the one at 3.5 passes over.
    child->transform.SetLocalScale({1, 3, 1});

    struct Case {
        const char* name;
        Vec3 origin, direction;
        bool hit;
        float distance;
        Vec3 normal;
    } cases[] = {
        {"front face", {2, 2.5f, 0}, {0, 0, 1}, true, 9, {0, 0, -1}},
        {"above the stretched top", {2, 3.5f, 0}, {0, 0, 1}, false, 0, {}},
        {"side face", {0, 0, 10}, {1, 0, 0}, true, 1, {-1, 0, 0}},
        {"top face from above", {2, 10, 10}, {0, -1, 0}, true, 7, {0, 1, 0}},
        {"beside it", {0, 0, 0}, {0, 0, 1}, false, 0, {}},
    };
    for (const Case& c : cases) {
        RayHit fast, slow;
        Ray ray(c.origin, c.direction);
        ASSERT_EQ(CastRay(h.engine, ray, fast), c.hit) << c.name;
        ASSERT_EQ(CastRayBruteForce(h.engine, ray, slow), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(&fast.collider->object(), child) << c.name;
            EXPECT_NEAR(fast.distance, c.distance, 1e-4f) << c.name;
            EXPECT_NEAR(slow.distance, c.distance, 1e-4f) << c.name;
            ExpectNear(fast.point, ray.GetPoint(c.distance));
            // A unit normal is expected in spite of the scales of 2 and 3.
            ExpectNear(fast.normal, c.normal);
        }
    }
}

// CastRay keeps the colliders' world boxes from cast to cast: each change
// that moves what a collider tests is seen by the next cast.
TEST(RayCastTest, ChangesBetweenCastsAreSeen) {
    struct Case {
        const char* name;
        // `box` is the object the ray meets and `holder` is its parent. The box starts at world z
        // = 3 + 2 = 5, with its front face at 4.5.
        std::function<void(SceneObject& box, SceneObject& holder, Engine& engine)> change;
        bool hit;
        float distance;
    } cases[] = {
        {"nothing", [](SceneObject&, SceneObject&, Engine&) {}, true, 4.5f},
        {"the object moved off the ray",
         [](SceneObject& box, SceneObject&, Engine&) {
             Vec3 p = box.transform.localPosition();
             p.x = 3;
             box.transform.SetLocalPosition(p);
         },
         false, 0},
        {"the object moved along it",
         [](SceneObject& box, SceneObject&, Engine&) {
             Vec3 p = box.transform.localPosition();
             // World z becomes 3 + 8 = 11, so the front face is at 10.5.
             p.z = 8;
             box.transform.SetLocalPosition(p);
         },
         true, 10.5f},
        {"the parent moved",
         [](SceneObject&, SceneObject& holder, Engine&) {
             Vec3 p = holder.transform.localPosition();
             // The box itself is not touched, but its world place becomes -1 + 2 = 1 and its front
             // face 0.5.
             p.z = -1;
             holder.transform.SetLocalPosition(p);
         },
         true, 0.5f},
        {"the parent turned",
         [](SceneObject&, SceneObject& holder, Engine&) {
             // The box swings from 2 ahead of its parent to 2 beside it, at (2, 0, 3), and its
             // near side at x = 1.5 clears the ray.
             holder.transform.SetLocalRotation(AngleAxis(90, kUp));
         },
         false, 0},
        {"the object scaled",
         [](SceneObject& box, SceneObject&, Engine&) {
             // Now 5 deep around z = 5, the box starts at 2.5.
             box.transform.SetLocalScale({1, 1, 5});
         },
         true, 2.5f},
        {"the collider's own mesh, off to the side",
         [](SceneObject& box, SceneObject&, Engine&) {
             auto side = Mesh::CreateCube();
             for (Vec3& v : side->vertices) {
                 v.x += 3;
             }
             side->MarkChanged();
             // A collider's own mesh goes before the renderer's, which still lies on the ray. The
             // new one spans x from 2.5 to 3.5, so the ray misses.
             box.Get<Collider>()->mesh = side;
         },
         false, 0},
        {"the renderer's mesh, twice as large",
         [](SceneObject& box, SceneObject&, Engine&) {
             box.Get<MeshRenderer>()->mesh = Mesh::CreateCube(2.0f);
         },
         true, 4.0f},
        {"the mesh edited in place",
         [](SceneObject& box, SceneObject&, Engine&) {
             // The renderer keeps the same mesh object, so comparing pointers would show no
             // change; `MarkChanged` is what tells that the vertices moved. The cube now reaches
             // 1.5 from its centre, and 5 - 1.5 = 3.5.
             Mesh& mesh = *box.Get<MeshRenderer>()->mesh;
             for (Vec3& v : mesh.vertices) {
                 v *= 3.0f;
             }
             mesh.MarkChanged();
         },
         true, 3.5f},
        {"unparented, keeping its local placement",
         [](SceneObject& box, SceneObject&, Engine&) { box.SetParent(nullptr, false); }, true,
         1.5f},
        {"a nearer collider added",
         [](SceneObject&, SceneObject&, Engine& engine) {
             AddCube(engine, "Near", {0, 0, 2});
         },
         true, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for every case, so no change carries over to the next. The later cases also
        // count on `CreateCube` giving an unedited cube after earlier ones altered theirs.
        Harness h;
        SceneObject* holder = h.engine.CreateObject("Holder");
        holder->transform.SetLocalPosition({0, 0, 3});
        SceneObject* box = AddCube(h.engine, "Box", {0, 0, 2}, holder);
        Ray ray({0, 0, 0}, {0, 0, 1});
        RayHit hit;
        // This cast has to come before the change: it makes the stored boxes that the change must
        // then put out of date.
        ASSERT_TRUE(CastRay(h.engine, ray, hit));
        EXPECT_FLOAT_EQ(hit.distance, 4.5f);
        c.change(*box, *holder, h.engine);
        RayHit slow;
        ASSERT_EQ(CastRay(h.engine, ray, hit), c.hit);
        ASSERT_EQ(CastRayBruteForce(h.engine, ray, slow), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
            // Compares the collider as well as the distance, so that a hit at the right distance
            // on the wrong object fails.
            EXPECT_EQ(hit.collider, slow.collider);
        }
    }
}

TEST(RayCastTest, EqualDistancesGoToTheColliderCreatedFirstAndEnginesKeepTheirOwn) {
    Harness h;
    // Two boxes in one place: the ray meets both at the same distance.
    SceneObject* first = AddCube(h.engine, "First", {0, 0, 5});
    SceneObject* second = AddCube(h.engine, "Second", {0, 0, 5});
    Ray ray({0, 0, 0}, {0, 0, 1});
    RayHit hit;
    ASSERT_TRUE(CastRay(h.engine, ray, hit));
    EXPECT_EQ(&hit.collider->object(), first);
    // Shows that the second box was on the ray all along and lost just the tie.
    first->Get<Collider>()->enabled = false;
    ASSERT_TRUE(CastRay(h.engine, ray, hit));
    EXPECT_EQ(&hit.collider->object(), second);

    // Casts on two engines in turn each see their own colliders.
    Engine other;
    AddCube(other, "Elsewhere", {0, 0, 2});
    // Two rounds, so that each engine is also cast on after the other has been. Boxes kept in
    // common would give the other scene's hit: 1.5 belongs to Elsewhere, while the boxes of the
    // first engine start at 4.5.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(CastRay(other, ray, hit));
        EXPECT_FLOAT_EQ(hit.distance, 1.5f);
        ASSERT_TRUE(CastRay(h.engine, ray, hit));
        EXPECT_EQ(&hit.collider->object(), second);
    }
}

TEST(RayCastTest, LargeModelHierarchyAgreesWithBruteForce) {
    Harness h;
    SceneObject* root = h.engine.CreateObject("Model");
    root->transform.SetLocalRotation(AngleAxis(30, kUp));
    GltfImporter::Import(h.engine, *root, "models/large.glb");

    std::vector<MeshRenderer*> parts = root->GetInChildren<MeshRenderer>();
    // More parts than the scene's casts take in one look (sixteen boxes).
    ASSERT_GT(parts.size(), 16u);
    // A fixed seed, so that the ray number in a failure message can be found again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // From a sphere around the herd towards a point in the box of one part.
        Vec3 from = glm::normalize(Vec3(unit(random), unit(random), unit(random))) * 20.0f;
        // Goes through the parts in turn, so the rays are spread over the model and do not crowd
        // on its largest parts.
        Bounds box = parts[i % parts.size()]->bounds();
        // A point in a part's box need not lie on its surface, so some rays miss, and both casts
        // must then agree on the miss.
        Vec3 target = box.center + box.extents() * Vec3(unit(random), unit(random), unit(random));
        Ray ray(from, target - from);
        RayHit fast, slow;
        bool f = CastRay(h.engine, ray, fast);
        bool s = CastRayBruteForce(h.engine, ray, slow);
        ASSERT_EQ(f, s) << "ray " << i;
        if (f) {
            ++hits;
            EXPECT_NEAR(fast.distance, slow.distance, 1e-4f) << "ray " << i;
            // Where parts touch or overlap, both casts must also settle on the same collider.
            EXPECT_EQ(fast.collider, slow.collider) << "ray " << i;
            EXPECT_LT(glm::distance(fast.normal, slow.normal), 1e-4f) << "ray " << i;
            EXPECT_LT(glm::dot(fast.normal, ray.direction), 0.0f)
                << "seen from outside, normals face the ray (ray " << i << ", "
                << fast.collider->object().name << ")";
        }
    }
    // At least 201 of the 300 rays must hit, so the agreement above is not mostly between misses.
    EXPECT_GT(hits, 200);
}

} // namespace
} // namespace ph
