#pragma once
// A component's mesh (MeshRenderer::mesh, Collider::mesh): a shared pointer
// to a Mesh that counts every assignment process-wide, so that what is kept
// from one ray cast to the next can tell with one look that no part has been
// given another mesh (assignments() unchanged). Used as the shared pointer.

#include "platform/3d/Mesh.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ph {

class MeshRef {
public:
    MeshRef() = default;
    MeshRef(std::nullptr_t) {}
    MeshRef(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) { Counted(); }
    MeshRef(const MeshRef& other) : mesh_(other.mesh_) { Counted(); }
    MeshRef& operator=(const MeshRef& other) {
        mesh_ = other.mesh_;
        Counted();
        return *this;
    }
    MeshRef& operator=(std::shared_ptr<Mesh> mesh) {
        mesh_ = std::move(mesh);
        Counted();
        return *this;
    }
    MeshRef& operator=(std::nullptr_t) {
        mesh_.reset();
        Counted();
        return *this;
    }

    Mesh* get() const { return mesh_.get(); }
    Mesh* operator->() const { return mesh_.get(); }
    Mesh& operator*() const { return *mesh_; }
    explicit operator bool() const { return mesh_ != nullptr; }
    operator const std::shared_ptr<Mesh>&() const { return mesh_; }
    const std::shared_ptr<Mesh>& shared() const { return mesh_; }

    friend bool operator==(const MeshRef& a, const MeshRef& b) { return a.mesh_ == b.mesh_; }
    friend bool operator==(const MeshRef& a, const std::shared_ptr<Mesh>& b) {
        return a.mesh_ == b;
    }
    friend bool operator==(const MeshRef& a, std::nullptr_t) { return a.mesh_ == nullptr; }

    // Counts the assignments of every MeshRef of the process.
    static std::uint64_t assignments() { return assignments_.load(std::memory_order_relaxed); }

private:
    static void Counted() { assignments_.fetch_add(1, std::memory_order_relaxed); }

    std::shared_ptr<Mesh> mesh_;
    inline static std::atomic<std::uint64_t> assignments_{0};
};

} // namespace ph
