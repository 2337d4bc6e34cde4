#pragma once
// A node of the scene: name, tag, active flag, placement, children and
// components. Objects are owned by the Engine and created through it; removal
// is deferred to the end of the frame (Engine::Destroy).

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ph {

class Engine;

// A component a step needs is not on its object.
class MissingComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kIgnoreRayCastLayer = 2;

class SceneObject {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag; // = "" (untagged)
    int layer = 0;   // = 0 (default); ray casts skip kIgnoreRayCastLayer
    Transform transform;

    std::uint64_t id() const { return id_; }
    Engine& engine() const { return *engine_; }

    // [SECTION] Activity
    // Its own flag: true unless deactivated (screen data's "active": false).
    bool activated() const { return active_; }
    // Activated, and so is every parent: only such an object is found, run and drawn.
    bool activeWithParents() const;
    void Activate();
    void Deactivate();

    // [SECTION] Hierarchy
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // keepWorldPlacement keeps the world placement; otherwise the local values stay.
    void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
    void SetAsLastSibling();
    bool IsDescendantOf(const SceneObject& ancestor) const; // true for the object itself
    // Path of names from the top level, "Canvas/Panel/Button".
    std::string Path() const;
    // Depth-first search of the descendants (not the object itself) by name.
    SceneObject* FindChild(const std::string& childName) const;

    // [SECTION] Components
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T, class... Args> T* Add(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // First component of kind T on this object, or null. Answers are remembered
    // per kind until a component is added, so frame-by-frame lookups cost no casts.
    template <class T> T* Get() const {
        const std::type_info* kind = &typeid(T);
        for (const KindAnswer& answer : kinds_) {
            if (answer.kind == kind) {
                return static_cast<T*>(answer.component);
            }
        }
        T* found = nullptr;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
        }
        kinds_.push_back({kind, found});
        return found;
    }
    // The component of kind T the caller cannot do without: throws
    // MissingComponentError naming the object and the kind when there is none.
    template <class T> T& Require() const {
        if (T* found = Get<T>()) {
            return *found;
        }
        ThrowMissing(T::kTypeName);
    }
    // Components of kind T on this object and its descendants, depth-first (the
    // object first, then each child's subtree in order). Inactive objects are
    // skipped, with their subtrees, unless includeInactive.
    template <class T> std::vector<T*> GetInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(includeInactive, [&found](Component* c) {
            if (auto* t = dynamic_cast<T*>(c)) {
                found.push_back(t);
            }
        });
        return found;
    }
    template <class T> T* GetFirstInChildren(bool includeInactive = false) const {
        auto all = GetInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // [SECTION] Lifetime flags
    bool pendingDestroy() const { return pendingDestroy_; }
    bool keptAcrossScreens() const { return keptAcrossScreens_; }
    // Templates are kept out of the scene: never found, stepped or drawn.
    bool isTemplate() const { return template_; }

    // Looks up a live object by id (ObjectRef uses this).
    static SceneObject* FindById(std::uint64_t id);

private:
    friend class Engine;
    friend class ScreenLoader;
    template <class F> void CollectInChildren(bool includeInactive, F&& visit) const {
        if (!includeInactive && !active_) {
            return;
        }
        for (auto& c : components_) {
            visit(c.get());
        }
        for (SceneObject* child : children_) {
            child->CollectInChildren(includeInactive, visit);
        }
    }
    void SetActivated(bool active);
    void DetachFromParent();
    [[noreturn]] void ThrowMissing(const char* kind) const;

    Engine* engine_;
    std::uint64_t id_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool keptAcrossScreens_ = false;
    bool template_ = false;
    bool staged_ = false; // built by a screen load that has not been committed yet
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    struct KindAnswer {
        const std::type_info* kind;
        void* component; // the T* found, or null
    };
    mutable std::vector<KindAnswer> kinds_; // cleared when a component is added
};

} // namespace ph
