#pragma once
// A weak reference to a component, through its object: it reads as none once
// the object is removed (or no longer has a component of kind T), so a
// behaviour may keep references to other components across frames. It refers
// to the object's first component of kind T.

#include "platform/core/ObjectRef.h"
#include "platform/core/SceneObject.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ph {

template <class T> class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* component) // NOLINT: implicit on purpose, like a pointer
        : object_(component ? &component->object() : nullptr) {}

    // The component, or null when it is gone.
    T* get() const {
        SceneObject* object = object_.get();
        return object ? object->Get<T>() : nullptr;
    }
    // The component; throws std::runtime_error when it is gone.
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ComponentRef& other) const { return object_ == other.object_; }

private:
    T& Checked() const {
        if (T* component = get()) {
            return *component;
        }
        throw std::runtime_error(std::string("a reference to a ") + T::kTypeName +
                                 " was used after its object was removed");
    }
    ObjectRef object_;
};

// Calls visit(T&) for each referenced component that is still there, in order.
template <class T, class Visit>
void ForEachLive(const std::vector<ComponentRef<T>>& refs, Visit&& visit) {
    for (const ComponentRef<T>& ref : refs) {
        if (T* component = ref.get()) {
            visit(*component);
        }
    }
}

} // namespace ph
