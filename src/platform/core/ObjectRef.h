#pragma once
// A weak reference to a scene object: it reads as none once the object has been
// removed, so behaviours may keep references across frames safely; going
// through an empty one is an error, never a crash.

#include <cstdint>

namespace ph {

class SceneObject;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(SceneObject* object); // NOLINT: implicit on purpose, like a pointer
    ObjectRef(std::nullptr_t) {}

    // The object, or null when the reference is empty or the object is gone.
    SceneObject* get() const;
    // The object; throws std::runtime_error when there is none (never a null
    // dereference). Test with `if (ref)` or use get() where none is expected.
    SceneObject* operator->() const { return &Checked(); }
    SceneObject& operator*() const { return Checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& other) const { return id_ == other.id_; }

    std::uint64_t id() const { return id_; } // = 0 for none
    void SetId(std::uint64_t id) { id_ = id; }

private:
    SceneObject& Checked() const;
    std::uint64_t id_ = 0;
};

} // namespace ph
