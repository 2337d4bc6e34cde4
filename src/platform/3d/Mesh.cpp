#include "platform/3d/Mesh.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace ph {

namespace {

// [SECTION] The background builder

// One thread for every background build, started with the first: it runs the
// builds in the order queued. A cancel, and the exit, drop the builds not
// started and join the thread once the build under way is done; after a
// cancel the next build queued starts another.
struct Builder {
    // A queued build, and what undoes the queueing when it is dropped.
    struct Task {
        std::function<void()> build;
        std::function<void()> drop;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    bool stopping = false;
    std::thread thread;

    ~Builder() { Stop(); }

    void Add(Task task) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(task));
        if (!thread.joinable() && !stopping) {
            Start();
        }
        wake.notify_one();
    }

    void Cancel() {
        Stop();
        std::lock_guard<std::mutex> lock(mutex);
        stopping = false;
        if (!queue.empty()) {
            Start(); // builds queued while it stopped
        }
    }

private:
    void Start() {
        thread = std::thread([this] { Run(); });
    }

    void Stop() {
        std::deque<Task> dropped;
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            dropped.swap(queue);
            worker = std::move(thread);
        }
        wake.notify_all();
        if (worker.joinable()) {
            worker.join();
        }
        for (Task& task : dropped) {
            task.drop();
        }
    }

    void Run() {
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) {
                    return;
                }
                task = std::move(queue.front());
                queue.pop_front();
            }
            task.build(); // (which lets go of its mesh before the next one)
        }
    }
};

Builder& BackgroundBuilder() {
    static Builder builder;
    return builder;
}

} // namespace

// [SECTION] The mesh: its hierarchy slot, moves, bounds and normals

struct Mesh::BvhSlot {
    std::once_flag built;
    std::atomic<bool> done{false};   // bvh is built (the casts' quick look)
    std::atomic<bool> queued{false}; // handed to a background build
    Bvh bvh;

    void Build(const Mesh& mesh) {
        if (done.load(std::memory_order_acquire)) {
            return;
        }
        std::call_once(built, [&] {
            bvh.Build(mesh.vertices, mesh.submeshes);
            done.store(true, std::memory_order_release);
        });
    }
};

Mesh::Mesh() : bvh_(std::make_shared<BvhSlot>()) {}

Mesh::~Mesh() = default;

Mesh::Mesh(Mesh&& other) noexcept : Mesh() {
    *this = std::move(other);
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    if (this != &other) {
        other.WaitForBackgroundBuild();
        name = std::move(other.name);
        vertices = std::move(other.vertices);
        normals = std::move(other.normals);
        submeshes = std::move(other.submeshes);
        SetBounds(other.bounds_);
        bvh_ = std::exchange(other.bvh_, std::make_shared<BvhSlot>());
    }
    return *this;
}

void Mesh::WaitForBackgroundBuild() const {
    if (bvh_->queued.load()) {
        bvh(); // the build, if the worker has not got to it yet, happens here
    }
}

void Mesh::MarkChanged() {
    WaitForBackgroundBuild();
    RecalculateBounds();
    bvh_ = std::make_shared<BvhSlot>();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        SetBounds(Bounds());
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    SetBounds(Bounds::FromMinMax(lo, hi));
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    for (const auto& indices : submeshes) {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
                continue;
            }
            Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vec3& n : normals) {
        float length = glm::length(n);
        n = length > 0.0f ? n / length : Vec3(0, 1, 0);
    }
}

std::size_t Mesh::triangleCount() const {
    std::size_t count = 0;
    for (const auto& indices : submeshes) {
        count += indices.size() / 3;
    }
    return count;
}

// [SECTION] The hierarchy, the casts and the background builds

const Bvh& Mesh::bvh() const {
    bvh_->Build(*this);
    return bvh_->bvh;
}

void Mesh::UseBuiltBvh(Bvh built) {
    WaitForBackgroundBuild();
    auto slot = std::make_shared<BvhSlot>();
    slot->bvh = std::move(built);
    std::call_once(slot->built, [] {});
    slot->done.store(true, std::memory_order_release);
    bvh_ = std::move(slot);
}

bool Mesh::hasBvh() const {
    return bvh_->done.load(std::memory_order_acquire);
}

bool Mesh::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                   Bvh::Hit& hit) const {
    if (bvh_->queued.load(std::memory_order_relaxed) && !hasBvh()) {
        return Bvh::CastRayBruteForce(vertices, submeshes, origin, direction, maxDistance, hit);
    }
    return bvh().CastRay(origin, direction, maxDistance, hit);
}

bool Mesh::Meets(const Vec3& origin, const Vec3& direction, float maxDistance) const {
    if (bvh_->queued.load(std::memory_order_relaxed) && !hasBvh()) {
        Bvh::Hit hit;
        return Bvh::CastRayBruteForce(vertices, submeshes, origin, direction, maxDistance, hit);
    }
    return bvh().Meets(origin, direction, maxDistance);
}

void Mesh::CancelBackgroundBuilds() {
    BackgroundBuilder().Cancel();
}

void Mesh::BuildBvhsInBackground(std::vector<std::shared_ptr<const Mesh>> meshes) {
    for (std::shared_ptr<const Mesh>& mesh : meshes) {
        if (mesh && !mesh->bvh_->queued.exchange(true)) {
            // The task holds the slot the mesh had when queued (a slot built
            // meanwhile, by a cast, is passed over without a look at the mesh)
            // but not the mesh: one let go of by everyone before its turn (a
            // screen closed at once) is not built for nothing.
            std::shared_ptr<BvhSlot> slot = mesh->bvh_;
            auto build = [weak = std::weak_ptr<const Mesh>(mesh), slot] {
                std::shared_ptr<const Mesh> alive = weak.lock();
                if (!alive) {
                    return;
                }
                try {
                    slot->Build(*alive);
                } catch (const std::exception&) {
                    // Left unbuilt and no longer queued: the next cast
                    // builds it, and sees the error.
                    slot->queued.store(false);
                }
            };
            // Dropped by a cancel: no longer queued, so that the next cast
            // builds it (instead of testing its triangles one by one for ever).
            auto drop = [slot = std::move(slot)] { slot->queued.store(false); };
            BackgroundBuilder().Add({std::move(build), std::move(drop)});
        }
    }
}

// [SECTION] Built-in shapes

std::shared_ptr<Mesh> Mesh::CreatePlane(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Plane";
    float h = size * 0.5f;
    mesh->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    mesh->normals.assign(4, Vec3(0, 1, 0));
    mesh->submeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cube";
    float h = size * 0.5f;
    // Per face: its outward axis and two in-plane axes with cross(u, v) = normal.
    const Vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    std::vector<std::uint32_t> indices;
    for (const auto& face : axes) {
        const Vec3 &n = face[0], &u = face[1], &v = face[2];
        auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        for (Vec3 corner : {-u - v, u - v, u + v, -u + v}) {
            mesh->vertices.push_back((n + corner) * h);
            mesh->normals.push_back(n);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->submeshes = {indices};
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateBuiltin(const std::string& shapeName) {
    if (shapeName == "Plane") {
        return CreatePlane();
    }
    if (shapeName == "Cube") {
        return CreateCube();
    }
    return nullptr;
}

} // namespace ph
