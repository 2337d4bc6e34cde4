#pragma once
// A weak reference to a scene object: it reads as none once the object has been
// removed, so behaviours may keep references across frames safely.

#include <cstdint>

namespace ph {

class SceneObject;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(SceneObject* object); // NOLINT: implicit on purpose, like a pointer
    ObjectRef(std::nullptr_t) {}

    SceneObject* get() const;
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& other) const { return id_ == other.id_; }

    std::uint64_t id() const { return id_; } // = 0 for none
    void SetId(std::uint64_t id) { id_ = id; }

private:
    std::uint64_t id_ = 0;
};

} // namespace ph
