#pragma once
// Base of everything that can sit on a scene object. Components are copied when
// a template is cloned (their copy constructor), so every field a component
// declares must copy meaningfully; references to other objects are ObjectRef
// fields registered with the type registry, which remaps them into the clone.

#include <memory>
#include <string>

namespace ph {

class Engine;
class SceneObject;

class Component {
public:
    virtual ~Component() = default;

    SceneObject& object() const { return *owner_; }
    Engine& engine() const;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;

    bool enabled = true; // = true; a disabled behaviour gets no steps, a disabled collider no hits

protected:
    Component() = default;
    Component(const Component& other) : enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
};

// Declares Clone(), TypeName() and kTypeName for a concrete component type.
#define PH_COMPONENT(Type)                                                                         \
public:                                                                                            \
    static constexpr const char* kTypeName = #Type;                                                \
    std::unique_ptr<::ph::Component> Clone() const override {                                      \
        return std::make_unique<Type>(*this);                                                      \
    }                                                                                              \
    const char* TypeName() const override {                                                        \
        return #Type;                                                                              \
    }

} // namespace ph
