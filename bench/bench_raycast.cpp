// Tap ray casts, our hierarchy against a reference ray tracer's (Embree, the
// Debian package libembree-dev, when the bench was built with it) on the same
// triangles and rays, in the same run:
//  - Scene6's still model (models/herds/Scene6.glb, the parts a tap meets),
//    through CastRay over the engine's colliders; Embree gets one static scene
//    of the parts' world-space triangles;
//  - a procedural displaced sphere of 1,000,000 triangles on one collider.
// Reported per cast (ours_us, embree_us, ratio = ours / Embree, the two timed
// apart in one loop; RayCast<scene> and RayCast<scene>Embree time each alone), the build of
// every hierarchy (ours single-threaded; Embree's rtcCommitScene on one
// thread and on all of them), the hierarchy's bytes per triangle (ours: nodes,
// triangle copies and numbers; Embree's: what its memory monitor saw the
// commit keep), and the first taps after an import, whose hierarchies are
// built on a worker started by the import. RayCastSpeedup keeps the hierarchy
// against the brute-force test of every triangle.

#include "platform/3d/Collider.h"
#include "platform/3d/GltfImporter.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"
#include "platform/storage/Paths.h"

#include <benchmark/benchmark.h>

#ifdef PH_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

constexpr const char* kScene6Model = "models/herds/Scene6.glb";

// World-space triangles of a scene, one list per part, for the reference.
struct Soup {
    std::vector<std::vector<ph::Vec3>> vertices;
    std::vector<std::vector<std::uint32_t>> indices;
    std::size_t triangles = 0;
};

#ifdef PH_HAVE_EMBREE
// Bytes Embree holds, as its memory monitor reports them.
std::atomic<long long> embreeBytes{0};

bool CountBytes(void*, ssize_t bytes, bool) {
    embreeBytes += bytes;
    return true;
}

class Reference {
public:
    explicit Reference(const Soup& soup, const char* config = nullptr) : soup_(soup) {
        device_ = rtcNewDevice(config);
        rtcSetDeviceMemoryMonitorFunction(device_, &CountBytes, nullptr);
    }
    ~Reference() {
        if (scene_) {
            rtcReleaseScene(scene_);
        }
        rtcReleaseDevice(device_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // A new scene over the parts' buffers (shared, not copied); returns the
    // bytes the commit kept.
    long long Commit() {
        if (scene_) {
            rtcReleaseScene(scene_);
        }
        long long before = embreeBytes;
        scene_ = rtcNewScene(device_);
        for (std::size_t p = 0; p < soup_.vertices.size(); ++p) {
            RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
            rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                       soup_.vertices[p].data(), 0, sizeof(ph::Vec3),
                                       soup_.vertices[p].size());
            rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                       soup_.indices[p].data(), 0, 3 * sizeof(std::uint32_t),
                                       soup_.indices[p].size() / 3);
            rtcCommitGeometry(g);
            rtcAttachGeometry(scene_, g);
            rtcReleaseGeometry(g);
        }
        rtcCommitScene(scene_);
        return embreeBytes - before;
    }

    bool Cast(const ph::Ray& ray, float& distance) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh;
        rh.ray.org_x = ray.origin.x;
        rh.ray.org_y = ray.origin.y;
        rh.ray.org_z = ray.origin.z;
        rh.ray.dir_x = ray.direction.x;
        rh.ray.dir_y = ray.direction.y;
        rh.ray.dir_z = ray.direction.z;
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = INFINITY;
        rh.ray.mask = ~0u;
        rh.ray.flags = 0;
        rh.ray.time = 0.0f;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &rh);
        distance = rh.ray.tfar;
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }

private:
    const Soup& soup_;
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
};
#endif

// An engine with a model in it, its rays, and the same triangles for the reference.
struct Fixture {
    ph::Engine engine;
    std::vector<ph::Ray> rays;
    std::vector<const ph::Mesh*> meshes;
    Soup soup;

    void Add(const ph::MeshRenderer& part) {
        const ph::Mesh& mesh = *part.mesh;
        meshes.push_back(&mesh);
        ph::Mat4 toWorld = part.object().transform.LocalToWorld();
        std::vector<ph::Vec3> world;
        for (const ph::Vec3& v : mesh.vertices) {
            world.emplace_back(toWorld * ph::Vec4(v, 1.0f));
        }
        std::vector<std::uint32_t> indices;
        for (const auto& submesh : mesh.submeshes) {
            indices.insert(indices.end(), submesh.begin(), submesh.end());
        }
        soup.triangles += indices.size() / 3;
        soup.vertices.push_back(std::move(world));
        soup.indices.push_back(std::move(indices));
    }
    void BuildAll() const {
        for (const ph::Mesh* mesh : meshes) {
            mesh->bvh();
        }
    }
};

// Rays from a sphere of `radius` around the centre towards points of the box
// centre ± spread (random, the same for every run).
std::vector<ph::Ray> Rays(ph::Vec3 centre, ph::Vec3 spread, float radius) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<ph::Ray> rays;
    for (int i = 0; i < 512; ++i) {
        ph::Vec3 from = centre + glm::normalize(ph::Vec3(unit(random), unit(random) * 0.6f + 0.4f,
                                                         unit(random))) *
                                     radius;
        ph::Vec3 target = centre + spread * ph::Vec3(unit(random), unit(random), unit(random));
        rays.emplace_back(from, target - from);
    }
    return rays;
}

Fixture& Scene6() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        ph::Paths::SetAssetsPath(PH_SOURCE_ASSETS);
        ph::SceneObject* root = f->engine.CreateObject("Herd");
        ph::GltfImporter::Import(f->engine, *root, kScene6Model);
        ph::Bounds box;
        bool first = true;
        for (ph::MeshRenderer* part : root->GetInChildren<ph::MeshRenderer>()) {
            f->Add(*part);
            if (first) {
                box = part->bounds();
                first = false;
            } else {
                box.Encapsulate(part->bounds());
            }
        }
        f->BuildAll();
        f->rays = Rays(box.center, box.extents(), 2.0f * glm::length(box.size));
        return f;
    }();
    return *fixture;
}

// A unit sphere of 500 × 1000 quads (1,000,000 triangles) with bumps of a
// tenth of its radius, as one mesh.
std::shared_ptr<ph::Mesh> DisplacedSphere() {
    constexpr int kRings = 500, kSegments = 1000;
    auto mesh = std::make_shared<ph::Mesh>();
    mesh->name = "Sphere1M";
    for (int r = 0; r <= kRings; ++r) {
        float theta = static_cast<float>(M_PI) * static_cast<float>(r) / kRings;
        for (int s = 0; s < kSegments; ++s) {
            float phi = 2.0f * static_cast<float>(M_PI) * static_cast<float>(s) / kSegments;
            float radius = 1.0f + 0.05f * std::sin(7.0f * theta) * std::sin(9.0f * phi) +
                           0.03f * std::sin(23.0f * theta + 3.0f * phi);
            mesh->vertices.emplace_back(radius * std::sin(theta) * std::cos(phi),
                                        radius * std::cos(theta),
                                        radius * std::sin(theta) * std::sin(phi));
        }
    }
    std::vector<std::uint32_t> indices;
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            auto at = [](int ring, int segment) {
                return static_cast<std::uint32_t>(ring * kSegments + segment % kSegments);
            };
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
        }
    }
    mesh->submeshes = {std::move(indices)};
    mesh->MarkChanged();
    return mesh;
}

Fixture& Sphere1M() {
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        ph::SceneObject* o = f->engine.CreateObject("Sphere");
        auto* renderer = o->Add<ph::MeshRenderer>();
        renderer->mesh = DisplacedSphere();
        o->Add<ph::Collider>();
        f->Add(*renderer);
        f->BuildAll();
        f->rays = Rays(ph::Vec3(0), ph::Vec3(0.8f), 4.0f);
        return f;
    }();
    return *fixture;
}

void CastOurs(benchmark::State& state, Fixture& f) {
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        ph::RayHit hit;
        hits += ph::CastRay(f.engine, f.rays[i++ % f.rays.size()], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.counters["triangles"] = static_cast<double>(f.soup.triangles);
    state.counters["parts"] = static_cast<double>(f.meshes.size());
}

// The reference alone, as CastOurs (the two in separate loops, each with the
// caches to itself).
void CastReference(benchmark::State& state, Fixture& f) {
#ifdef PH_HAVE_EMBREE
    Reference reference(f.soup);
    reference.Commit();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        float distance;
        hits += reference.Cast(f.rays[i++ % f.rays.size()], distance);
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(i);
#else
    for (auto _ : state) {
    }
    state.SkipWithError("built without Embree (libembree-dev): no baseline");
    (void)f;
#endif
}

// Ours and the reference on every ray of the set, timed apart in one loop; the
// reported time is for the pair. `disagreements` counts rays on which the two
// differ on whether or how far they hit (0 expected).
void CastVersusReference(benchmark::State& state, Fixture& f) {
#ifdef PH_HAVE_EMBREE
    Reference reference(f.soup);
    reference.Commit();
    Clock::duration ours{}, theirs{};
    int disagreements = 0;
    for (auto _ : state) {
        for (const ph::Ray& ray : f.rays) {
            ph::RayHit hit;
            float distance;
            auto t0 = Clock::now();
            bool a = ph::CastRay(f.engine, ray, hit);
            auto t1 = Clock::now();
            bool b = reference.Cast(ray, distance);
            auto t2 = Clock::now();
            ours += t1 - t0;
            theirs += t2 - t1;
            disagreements +=
                a != b || (a && std::fabs(hit.distance - distance) > 1e-3f * (1.0f + distance));
        }
    }
    double casts = static_cast<double>(state.iterations() * f.rays.size());
    state.counters["ours_us"] = Micros(ours) / casts;
    state.counters["embree_us"] = Micros(theirs) / casts;
    state.counters["ratio"] = Micros(ours) / Micros(theirs);
    state.counters["disagreements"] = disagreements;
#else
    for (auto _ : state) {
    }
    state.SkipWithError("built without Embree (libembree-dev): no baseline");
    (void)f;
#endif
}

// Every part's hierarchy built anew, against Embree's commit of the same
// parts, on one thread and on all; and the bytes per triangle of each.
void BuildVersusReference(benchmark::State& state, Fixture& f) {
    Clock::duration ours{};
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        auto t0 = Clock::now();
        for (const ph::Mesh* mesh : f.meshes) {
            ph::Bvh bvh;
            bvh.Build(mesh->vertices, mesh->submeshes);
            bytes += bvh.memoryBytes();
            benchmark::DoNotOptimize(bvh);
        }
        ours += Clock::now() - t0;
    }
    double runs = static_cast<double>(state.iterations());
    double triangles = static_cast<double>(f.soup.triangles);
    state.counters["ours_ms"] = Micros(ours) / 1000.0 / runs;
    state.counters["ours_bytes_per_triangle"] = static_cast<double>(bytes) / triangles;
#ifdef PH_HAVE_EMBREE
    for (const char* config : {"threads=1", static_cast<const char*>(nullptr)}) {
        Reference reference(f.soup, config);
        long long kept = 0;
        Clock::duration theirs{};
        for (long long run = 0; run < state.iterations(); ++run) {
            auto t0 = Clock::now();
            kept = reference.Commit();
            theirs += Clock::now() - t0;
        }
        double ms = Micros(theirs) / 1000.0 / runs;
        if (config) {
            state.counters["embree_1thread_ms"] = ms;
            state.counters["ratio_1thread"] = Micros(ours) / Micros(theirs);
            state.counters["embree_bytes_per_triangle"] = static_cast<double>(kept) / triangles;
            state.counters["bytes_ratio"] = static_cast<double>(bytes) / static_cast<double>(kept);
        } else {
            state.counters["embree_all_threads_ms"] = ms;
            state.counters["ratio_all_threads"] = Micros(ours) / Micros(theirs);
        }
    }
#else
    state.SetLabel("built without Embree (libembree-dev): no baseline");
#endif
}

void RayCastScene6(benchmark::State& state) {
    CastOurs(state, Scene6());
}
BENCHMARK(RayCastScene6)->Unit(benchmark::kMicrosecond);

void RayCastScene6Embree(benchmark::State& state) {
    CastReference(state, Scene6());
}
BENCHMARK(RayCastScene6Embree)->Unit(benchmark::kMicrosecond);

void RayCastScene6VsEmbree(benchmark::State& state) {
    CastVersusReference(state, Scene6());
}
BENCHMARK(RayCastScene6VsEmbree)->Unit(benchmark::kMillisecond)->Iterations(20);

void RayCast1M(benchmark::State& state) {
    CastOurs(state, Sphere1M());
}
BENCHMARK(RayCast1M)->Unit(benchmark::kMicrosecond);

void RayCast1MEmbree(benchmark::State& state) {
    CastReference(state, Sphere1M());
}
BENCHMARK(RayCast1MEmbree)->Unit(benchmark::kMicrosecond);

void RayCast1MVsEmbree(benchmark::State& state) {
    CastVersusReference(state, Sphere1M());
}
BENCHMARK(RayCast1MVsEmbree)->Unit(benchmark::kMillisecond)->Iterations(20);

void BvhBuildScene6VsEmbree(benchmark::State& state) {
    BuildVersusReference(state, Scene6());
}
BENCHMARK(BvhBuildScene6VsEmbree)->Unit(benchmark::kMillisecond)->Iterations(20);

void BvhBuild1MVsEmbree(benchmark::State& state) {
    BuildVersusReference(state, Sphere1M());
}
BENCHMARK(BvhBuild1MVsEmbree)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scene6's model imported anew (its hierarchies started on the worker), then
// a tap: at once, after one frame's worth of work (16 ms), after 50 ms; and a
// later tap. Each counter is the cast's time alone, on the same ray at the
// largest part; import_ms is the import's own time, built_* the share of the
// parts whose hierarchy the worker had built when the tap came.
void FirstTapAfterImport(benchmark::State& state) {
    // Aimed at the middle of the part with the most triangles, from above and in front.
    Fixture& scene = Scene6();
    const ph::Mesh* largest = scene.meshes[0];
    for (const ph::Mesh* mesh : scene.meshes) {
        largest = mesh->triangleCount() > largest->triangleCount() ? mesh : largest;
    }
    ph::Vec3 target(0);
    for (ph::MeshRenderer* part : scene.engine.FindComponents<ph::MeshRenderer>()) {
        target = part->mesh.get() == largest ? part->bounds().center : target;
    }
    const ph::Ray ray(target + ph::Vec3(0, 20, -20), ph::Vec3(0, -20, 20));
    double atOnce = 0, afterFrame = 0, after50 = 0, later = 0, import = 0;
    double builtAtOnce = 0, builtAfterFrame = 0, builtAfter50 = 0; // shares of the parts
    for (auto _ : state) {
        for (int wait : {0, 16, 50}) {
            state.PauseTiming();
            ph::GltfImporter::ClearCache(); // a cold open reads and converts the file
            state.ResumeTiming();
            ph::Engine engine;
            ph::SceneObject* root = engine.CreateObject("Herd");
            auto t0 = Clock::now();
            ph::GltfImporter::Import(engine, *root, kScene6Model);
            auto t1 = Clock::now();
            // The opening thread stays busy meanwhile, as with frames to draw.
            for (auto until = t1 + std::chrono::milliseconds(wait); Clock::now() < until;) {
            }
            std::vector<ph::MeshRenderer*> parts = root->GetInChildren<ph::MeshRenderer>();
            for (ph::MeshRenderer* part : parts) {
                (wait == 0    ? builtAtOnce
                 : wait == 16 ? builtAfterFrame
                              : builtAfter50) +=
                    part->mesh->hasBvh() ? 1.0 / static_cast<double>(parts.size()) : 0.0;
            }
            ph::RayHit hit;
            auto t2 = Clock::now();
            ph::CastRay(engine, ray, hit);
            auto t3 = Clock::now();
            ph::CastRay(engine, ray, hit);
            auto t4 = Clock::now();
            (wait == 0 ? atOnce : wait == 16 ? afterFrame : after50) += Micros(t3 - t2);
            later += Micros(t4 - t3);
            import += Micros(t1 - t0);
            // The worker's last builds finish before the next import's.
            for (ph::MeshRenderer* part : root->GetInChildren<ph::MeshRenderer>()) {
                part->mesh->bvh();
            }
        }
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["first_tap_us"] = atOnce / runs;
    state.counters["after_frame_us"] = afterFrame / runs;
    state.counters["after_50ms_us"] = after50 / runs;
    state.counters["later_tap_us"] = later / (3 * runs);
    state.counters["first_over_later"] = atOnce / (later / 3);
    state.counters["import_ms"] = import / 1000.0 / (3 * runs);
    state.counters["built_at_once"] = builtAtOnce / runs;
    state.counters["built_after_frame"] = builtAfterFrame / runs;
    state.counters["built_after_50ms"] = builtAfter50 / runs;
}
BENCHMARK(FirstTapAfterImport)->Unit(benchmark::kMillisecond)->Iterations(10);

void CastRayBruteForce(benchmark::State& state) {
    Fixture& f = Scene6();
    std::size_t i = 0;
    for (auto _ : state) {
        ph::RayHit hit;
        ph::CastRayBruteForce(f.engine, f.rays[i++ % f.rays.size()], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CastRayBruteForce)->Unit(benchmark::kMicrosecond);

// Both on every ray of the set; the reported time is for the pair.
void RayCastSpeedup(benchmark::State& state) {
    Fixture& f = Scene6();
    Clock::duration withHierarchy{}, bruteForce{};
    for (auto _ : state) {
        for (const ph::Ray& ray : f.rays) {
            ph::RayHit hit;
            auto t0 = Clock::now();
            ph::CastRay(f.engine, ray, hit);
            auto t1 = Clock::now();
            ph::CastRayBruteForce(f.engine, ray, hit);
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(hit);
            withHierarchy += t1 - t0;
            bruteForce += t2 - t1;
        }
    }
    double casts = static_cast<double>(state.iterations() * f.rays.size());
    state.counters["hierarchy_us"] = Micros(withHierarchy) / casts;
    state.counters["brute_force_us"] = Micros(bruteForce) / casts;
    state.counters["speedup"] = Micros(bruteForce) / Micros(withHierarchy);
}
BENCHMARK(RayCastSpeedup)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
