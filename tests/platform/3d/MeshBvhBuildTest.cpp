// Hierarchies built on a worker (Mesh::BuildBvhsInBackground), raced against
// casts that come before the worker is done: a mesh's hierarchy asked for
// waits for the worker or is built at once when the worker has not reached it,
// a cast tests a pending mesh's triangles one by one, and every cast
// agrees with the brute-force test. Built on its own for the thread
// sanitizer too (the tsan preset).

#include "platform/3d/Collider.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace ph {
namespace {

// Random triangles in a cube of side 20, some stacked near the middle.
std::shared_ptr<Mesh> Soup(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-10.0f, 10.0f), corner(-0.5f, 0.5f);
    auto mesh = std::make_shared<Mesh>();
    mesh->submeshes.resize(2);
    for (int i = 0; i < count; ++i) {
        Vec3 centre(place(random), place(random), place(random));
        if (i % 5 == 0) {
            centre *= 0.05f;
        }
        auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (int k = 0; k < 3; ++k) {
            mesh->vertices.push_back(centre + Vec3(corner(random), corner(random), corner(random)));
        }
        mesh->submeshes[i % 2].insert(mesh->submeshes[i % 2].end(), {base, base + 1, base + 2});
    }
    mesh->MarkChanged();
    return mesh;
}

// Rays through the middle of the cube from random points around it; the
// number of them on which the mesh's hierarchy and the brute-force test differ.
int Disagreements(const Mesh& mesh, unsigned seed, int rays) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int differ = 0;
    for (int i = 0; i < rays; ++i) {
        Vec3 origin = glm::normalize(Vec3(unit(random), unit(random), unit(random))) * 25.0f;
        Vec3 direction = Vec3(unit(random), unit(random), unit(random)) * 8.0f - origin;
        Bvh::Hit fast, slow;
        bool f = mesh.bvh().CastRay(origin, direction, INFINITY, fast);
        bool s = Bvh::CastRayBruteForce(mesh.vertices, mesh.submeshes, origin, direction, INFINITY,
                                        slow);
        differ += f != s || (f && (fast.distance != slow.distance || fast.submesh != slow.submesh));
    }
    return differ;
}

TEST(MeshBvhBuildTest, CastsDuringTheBackgroundBuildAgreeWithBruteForce) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        meshes.push_back(Soup(seed, 6000));
    }
    Mesh::BuildBvhsInBackground({meshes.begin(), meshes.end()});
    // Two casting threads at once: one takes the meshes in the worker's order
    // (so it mostly waits for the worker), the other from the last (so it
    // mostly builds them before the worker gets there).
    int forwards = 0, backwards = 0;
    std::thread other([&] {
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            forwards += Disagreements(*meshes[i], 10 + static_cast<unsigned>(i), 40);
        }
    });
    for (std::size_t i = meshes.size(); i-- > 0;) {
        backwards += Disagreements(*meshes[i], 20 + static_cast<unsigned>(i), 40);
    }
    other.join();
    EXPECT_EQ(forwards, 0);
    EXPECT_EQ(backwards, 0);

    // Queued twice (the second time is skipped), then changed: the change
    // waits for the build and the next cast sees the new triangles.
    Mesh::BuildBvhsInBackground({meshes[0], meshes[0]});
    for (Vec3& v : meshes[0]->vertices) {
        v.x += 100.0f;
    }
    meshes[0]->MarkChanged();
    EXPECT_EQ(Disagreements(*meshes[0], 30, 40), 0);

    // Meshes let go while the worker has them are freed by it afterwards.
    Mesh::BuildBvhsInBackground({Soup(5, 3000), Soup(6, 3000)});
}

// A cancel drops the builds not started and waits for the one under way; the
// meshes it dropped are no longer queued, so queued again (by a builder that
// starts anew) they are built.
TEST(MeshBvhBuildTest, MeshesOfCancelledBuildsAreBuiltWhenQueuedAgain) {
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        meshes.push_back(Soup(seed, 20000));
    }
    Mesh::BuildBvhsInBackground({meshes.begin(), meshes.end()});
    Mesh::CancelBackgroundBuilds();
    std::vector<std::shared_ptr<const Mesh>> dropped;
    for (const auto& mesh : meshes) {
        if (!mesh->hasBvh()) {
            dropped.push_back(mesh);
        }
    }
    Mesh::BuildBvhsInBackground(dropped);
    auto allBuilt = [&] {
        return std::all_of(meshes.begin(), meshes.end(), [](auto& m) { return m->hasBvh(); });
    };
    for (int i = 0; i < 4000 && !allBuilt(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(allBuilt()) << dropped.size() << " dropped";
    EXPECT_EQ(Disagreements(*meshes.back(), 40, 20), 0);
}

TEST(MeshBvhBuildTest, ImportedModelIsHitAtOnce) {
    test::Harness h;
    GltfImporter::ClearCache(); // fresh meshes, whose hierarchies the import starts
    SceneObject* root = h.engine.CreateObject("Model");
    GltfImporter::Import(h.engine, *root, "models/large.glb");
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 40; ++i) {
        Vec3 from =
            glm::normalize(Vec3(unit(random), unit(random) * 0.5f + 0.5f, unit(random))) * 20.0f;
        Ray ray(from, Vec3(unit(random) * 3.0f, 1.0f, unit(random) * 3.0f) - from);
        RayHit fast, slow;
        bool f = CastRay(h.engine, ray, fast);
        ASSERT_EQ(f, CastRayBruteForce(h.engine, ray, slow)) << "ray " << i;
        if (f) {
            ++hits;
            EXPECT_EQ(fast.collider, slow.collider) << "ray " << i;
            EXPECT_NEAR(fast.distance, slow.distance, 1e-4f) << "ray " << i;
        }
    }
    EXPECT_GT(hits, 10);
}

} // namespace
} // namespace ph
