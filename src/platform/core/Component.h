#pragma once
// Base of everything that can sit on a scene object. Components are copied when
// a template is cloned (their copy constructor): a clone copies the settings,
// and starts with fresh runtime state. References to other objects are ObjectRef
// fields registered with the type registry, which remaps them into the clone.
//
// Copy constructors name no fields (settings are listed once, in the type
// registry): either the runtime state sits in a NotCloned member or base and the
// compiler's copy constructor serves, or, where the runtime state is in plain
// fields, the settings sit in a base class of their own and the copy constructor
// copies that base alone.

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

// Runtime state that a clone starts without: a copy of a NotCloned<T> holds a
// default-constructed T.
template <class T> struct NotCloned : T {
    NotCloned() = default;
    NotCloned(const NotCloned&) : T() {}
    NotCloned& operator=(const NotCloned&) = delete;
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
