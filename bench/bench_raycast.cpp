// Tap ray casts against the large model (24,966 triangles in 43 parts):
// CastRay with each mesh's hierarchy against the brute-force test of
// every triangle, on the same rays through the model from random directions.
// RayCastSpeedup runs both in one loop and reports their ratio as "speedup";
// BvhBuildLargeModel is the one-off cost the first tap on each part pays.

#include "platform/3d/GltfImporter.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

struct LargeModel {
    LargeModel() {
        ph::Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        ph::SceneObject* root = engine.CreateObject("Scene");
        ph::GltfImporter::Import(engine, *root, "models/large.glb");
        for (ph::MeshRenderer* part : root->GetInChildren<ph::MeshRenderer>()) {
            part->mesh->bvh(); // built up front; BvhBuildLargeModel measures the build
            triangles += part->mesh->triangleCount();
            meshes.push_back(part->mesh.get());
        }
        // Rays from a sphere of radius 20 around the herd towards points inside it.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 512; ++i) {
            ph::Vec3 from =
                glm::normalize(ph::Vec3(unit(random), unit(random) * 0.6f + 0.4f, unit(random))) *
                20.0f;
            ph::Vec3 target(unit(random) * 4.0f, (unit(random) + 1.0f) * 1.2f, unit(random) * 4.0f);
            rays.emplace_back(from, target - from);
        }
    }
    ph::Engine engine;
    std::vector<ph::Ray> rays;
    std::vector<const ph::Mesh*> meshes;
    std::size_t triangles = 0;
};

LargeModel& Model() {
    static LargeModel model;
    return model;
}

void RayCastHierarchy(benchmark::State& state) {
    LargeModel& m = Model();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        ph::RayHit hit;
        hits += ph::CastRay(m.engine, m.rays[i++ % m.rays.size()], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.counters["triangles"] = static_cast<double>(m.triangles);
}
BENCHMARK(RayCastHierarchy)->Unit(benchmark::kMicrosecond);

void CastRayBruteForce(benchmark::State& state) {
    LargeModel& m = Model();
    std::size_t i = 0;
    for (auto _ : state) {
        ph::RayHit hit;
        ph::CastRayBruteForce(m.engine, m.rays[i++ % m.rays.size()], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CastRayBruteForce)->Unit(benchmark::kMicrosecond);

// Both on every ray of the set; the reported time is for the pair.
void RayCastSpeedup(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    LargeModel& m = Model();
    Clock::duration withHierarchy{}, bruteForce{};
    for (auto _ : state) {
        for (const ph::Ray& ray : m.rays) {
            ph::RayHit hit;
            auto t0 = Clock::now();
            ph::CastRay(m.engine, ray, hit);
            auto t1 = Clock::now();
            ph::CastRayBruteForce(m.engine, ray, hit);
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(hit);
            withHierarchy += t1 - t0;
            bruteForce += t2 - t1;
        }
    }
    auto perRay = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(state.iterations() * m.rays.size());
    };
    state.counters["hierarchy_us"] = perRay(withHierarchy);
    state.counters["brute_force_us"] = perRay(bruteForce);
    state.counters["speedup"] = perRay(bruteForce) / perRay(withHierarchy);
}
BENCHMARK(RayCastSpeedup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BvhBuildLargeModel(benchmark::State& state) {
    LargeModel& m = Model();
    for (auto _ : state) {
        for (const ph::Mesh* mesh : m.meshes) {
            ph::Bvh bvh;
            bvh.Build(mesh->vertices, mesh->submeshes);
            benchmark::DoNotOptimize(bvh);
        }
    }
    state.counters["triangles"] = static_cast<double>(m.triangles);
}
BENCHMARK(BvhBuildLargeModel)->Unit(benchmark::kMillisecond);

} // namespace
