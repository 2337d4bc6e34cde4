/*
 * Keeps scene objects findable by id and linked into a parent and child tree, and tells the engine
 * when activity, parent or components change. Construction enters an object in the process-wide
 * table and destruction takes it out, which is what lets ObjectRef notice a removed object. Child
 * links are plain pointers that own nothing, whereas components belong to their object.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace ph {

namespace {
std::unordered_map<std::uint64_t, SceneObject*>& LiveObjects() {
    static std::unordered_map<std::uint64_t, SceneObject*> live;
    return live;
}
std::uint64_t NextId() {
    // Starts at 1 because 0 means no object. Ids are not reused, so an old reference cannot come
    // to mean a newer object.
    static std::uint64_t next = 1;
    return next++;
}
} // namespace

// [SECTION] Identity: every live object by id

SceneObject* SceneObject::FindById(std::uint64_t id) {
    auto& live = LiveObjects();
    auto it = live.find(id);
    return it == live.end() ? nullptr : it->second;
}

SceneObject::SceneObject(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(&engine), id_(NextId()) {
    transform.owner_ = this;
    LiveObjects()[id_] = this;
}

SceneObject::~SceneObject() {
    LiveObjects().erase(id_);
}

// [SECTION] Activity

bool SceneObject::activeWithParents() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void SceneObject::Activate() {
    SetActivated(true);
}

void SceneObject::Deactivate() {
    SetActivated(false);
}

void SceneObject::SetActivated(bool active) {
    // The engine hears only of a change from inactive to active counted with all parents:
    // switching on an object under an inactive parent, or one already active, reports nothing.
    bool was = activeWithParents();
    active_ = active;
    if (!was && activeWithParents()) {
        engine_->OnActivated(*this);
    }
}

// [SECTION] Hierarchy

void SceneObject::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    }
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent_) {
        return;
    }
    // IsDescendantOf also counts the object itself, so making an object its own parent is refused
    // here too. Both checks come before any change, so a throw leaves the tree as it was.
    if (newParent && newParent->IsDescendantOf(*this)) {
        throw std::logic_error("SceneObject::SetParent: '" + name +
                               "' cannot become a child of its own descendant '" + newParent->name +
                               "'");
    }
    if (newParent && newParent->template_ != template_) {
        throw std::logic_error("SceneObject::SetParent: '" + name + "' and '" + newParent->name +
                               "' are not both templates or both scene objects; clone the "
                               "template instead (Engine::Clone)");
    }
    // Read while the old parent is still linked, since world values depend on the parent chain.
    Vec3 worldPosition = transform.position();
    Quat worldRotation = transform.rotation();
    Vec3 worldScale = transform.worldScale();
    SceneObject* oldParent = parent_;
    DetachFromParent();
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
    }
    engine_->OnParentChanged(*this, oldParent);
    if (keepWorldPlacement) {
        transform.SetPosition(worldPosition);
        transform.SetRotation(worldRotation);
        // Divides out the new parent's scale on each axis: world scale 6 under a parent of scale 2
        // becomes local 3. An axis on which the parent's scale is 0 gets 0, avoiding a division by
        // zero.
        Vec3 parentScale = newParent ? newParent->transform.worldScale() : Vec3(1);
        transform.SetLocalScale(Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                                     parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                                     parentScale.z != 0 ? worldScale.z / parentScale.z : 0));
    }
    transform.Changed(); // the same local placement now means another world one
}

void SceneObject::SetAsLastSibling() {
    if (!parent_) {
        engine_->MoveToEnd(*this);
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

// Searches depth first: a match anywhere below the first child is returned before a second direct
// child of the same name is looked at.
SceneObject* SceneObject::FindChild(const std::string& childName) const {
    for (SceneObject* child : children_) {
        if (child->name == childName) {
            return child;
        }
        if (SceneObject* found = child->FindChild(childName)) {
            return found;
        }
    }
    return nullptr;
}

// [SECTION] Components

void SceneObject::ThrowMissing(const char* kind) const {
    throw MissingComponentError("object '" + Path() + "' has no " + kind + " component");
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    component->owner_ = this;
    components_.push_back(std::move(component));
    kinds_.clear();
    // Taken before the engine call, since a component added during that call would change what
    // back() gives. The pointer survives growth of the list, which moves only the unique_ptrs.
    Component* added = components_.back().get();
    engine_->OnComponentAdded(*added);
    return added;
}

} // namespace ph
