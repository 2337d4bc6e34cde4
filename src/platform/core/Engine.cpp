/*
 * Holds the scene objects, runs behaviours through each frame, and opens and closes screens.
 * objects_ owns the objects, while roots_ and the parent and child lists are plain pointers that
 * must be mended before an object is freed. Step runs the frame's stages in a fixed order and
 * leaves removals and screen switches to its end, so behaviours can ask for either at any time
 * without freeing what is being walked. A new screen is built as staged objects beside the old one
 * and takes its place only once it is complete.
 */
#include "platform/core/Engine.h"

#include "platform/base/Log.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ImmediateGui.h"
#include "platform/core/ScreenLoader.h"
#include "platform/core/TypeRegistry.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace ph {

Engine::Engine() : headlessGui_(std::make_unique<HeadlessGui>()), gui_(headlessGui_.get()) {}

Engine::~Engine() {
    // Routine entries hold raw pointers to their owners, so they go while the behaviours still
    // exist.
    routines_.clear();
    roots_.clear();
    // Children before parents is not needed: objects hold no owning links.
    objects_.clear();
}

void Engine::SetGui(ImmediateGui* gui) {
    // Falling back to the headless GUI keeps gui_ non-null, which Step relies on when it calls
    // BeginPass and EndPass unchecked.
    gui_ = gui ? gui : headlessGui_.get();
}

// [SECTION] Objects

std::uint64_t Engine::NextGeneration() {
    // One counter serves every engine in the process, so two engines never receive the same value.
    // The first value returned is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Lists the components that pass isKind, in objects_ order, leaving out templates and staged
// objects but not inactive ones. The cache is keyed by kind alone, so a given kind must come with
// the same test each time. The result refers to the cache itself, and a later rebuild changes it
// under the caller.
const std::vector<Component*>& Engine::CachedKind(const std::type_info& kind,
                                                  bool (*isKind)(Component*)) const {
    KindCache& cache = kinds_[std::type_index(kind)];
    if (cache.generation != generation_) {
        cache.components.clear();
        for (auto& o : objects_) {
            if (!IsSceneObject(*o)) {
                continue;
            }
            for (auto& c : o->components()) {
                if (isKind(c.get())) {
                    cache.components.push_back(c.get());
                }
            }
        }
        cache.generation = generation_;
    }
    return cache.components;
}

// Takes ownership of the object and links it into the scene. A child takes both its template and
// staged flags from its parent; an object without a parent joins roots_ unless it is a template.
void Engine::RegisterObject(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    Changed();
    SceneObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->template_ = parent->template_;
        raw->staged_ = parent->staged_;
    } else if (!raw->template_) {
        roots_.push_back(raw);
    }
}

SceneObject* Engine::CreateObject(const std::string& name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, name);
    SceneObject* raw = object.get();
    RegisterObject(std::move(object), parent);
    return raw;
}

SceneObject* Engine::CreateStagedObject(const std::string& name, SceneObject* parent,
                                        bool asTemplate) {
    auto object = std::make_unique<SceneObject>(*this, name);
    SceneObject* raw = object.get();
    // Both flags are set before registering because RegisterObject reads template_ to decide on
    // roots_. With a parent given, they are overwritten by the parent's flags.
    raw->staged_ = true;
    raw->template_ = asTemplate;
    RegisterObject(std::move(object), parent);
    return raw;
}

// Copies a tree depth first, each parent registered before its children, and adds an
// original-to-copy id pair for each object. References inside the copied components are not
// remapped here; Clone does that once the whole tree exists.
SceneObject* Engine::CloneTree(const SceneObject& original, SceneObject* parent,
                               std::vector<std::pair<std::uint64_t, std::uint64_t>>& idMap) {
    auto copy = std::make_unique<SceneObject>(*this, original.name);
    SceneObject* raw = copy.get();
    raw->tag = original.tag;
    raw->layer = original.layer;
    raw->active_ = original.active_;
    raw->transform.SetLocalPosition(original.transform.localPosition());
    raw->transform.SetLocalRotation(original.transform.localRotation());
    raw->transform.SetLocalScale(original.transform.localScale());
    for (auto& component : original.components_) {
        std::unique_ptr<Component> c = component->Clone();
        // Component's copy constructor leaves owner_ null, so the copy has no object or engine
        // until this is set.
        c->owner_ = raw;
        raw->components_.push_back(std::move(c));
    }
    idMap.emplace_back(original.id(), raw->id());
    RegisterObject(std::move(copy), parent);
    // RegisterObject may have passed on the parent's template flag; a clone drops it, so cloning a
    // template gives an ordinary object. Staged follows the new parent, not the original.
    raw->template_ = false;
    raw->staged_ = parent ? parent->staged_ : false;
    for (SceneObject* child : original.children_) {
        CloneTree(*child, raw, idMap);
    }
    return raw;
}

namespace {
void ForEachInTree(SceneObject& root, const std::function<void(SceneObject&)>& visit) {
    visit(root);
    // Walks a copy of the child list, so visit may add or detach children without upsetting the
    // loop.
    for (SceneObject* child : std::vector<SceneObject*>(root.children())) {
        ForEachInTree(*child, visit);
    }
}
} // namespace

SceneObject* Engine::Clone(const SceneObject& original, SceneObject* parent,
                           bool keepWorldPlacement) {
    Vec3 worldPosition = original.transform.position();
    Quat worldRotation = original.transform.rotation();
    Vec3 worldScale = original.transform.worldScale();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    SceneObject* clone = CloneTree(original, parent, pairs);
    // Without a parent, local and world placement are the same, so the original's world values are
    // stored directly. A child at (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0) is
    // cloned to (11, 0, 0). In this case keepWorldPlacement has no effect.
    if (!parent) {
        clone->transform.SetLocalPosition(worldPosition);
        clone->transform.SetLocalRotation(worldRotation);
        clone->transform.SetLocalScale(worldScale);
    } else if (keepWorldPlacement) {
        // Only position and rotation are held in world terms; the scale stays the copied local
        // one, so the new parent's scale applies to it.
        clone->transform.SetPosition(worldPosition);
        clone->transform.SetRotation(worldRotation);
    }
    IdMap map(pairs.begin(), pairs.end());
    // Remapping waits until the whole tree is copied, since a component may refer to an object
    // cloned after it. It comes before LoadBehaviours so that OnLoad already sees references into
    // the clone.
    ForEachInTree(*clone, [&map](SceneObject& o) {
        for (auto& c : o.components()) {
            TypeRegistry::RemapReferences(*c, map);
        }
    });
    // Behaviours of a staged clone are loaded by OpenScreen, once the screen being built is
    // complete.
    if (!clone->staged_) {
        LoadBehaviours(*clone);
    }
    return clone;
}

SceneObject* Engine::Clone(const SceneObject& original) {
    return Clone(original, nullptr, true);
}

SceneObject* Engine::Clone(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           SceneObject* parent) {
    SceneObject* clone = Clone(original, parent, false);
    clone->transform.SetPosition(position);
    clone->transform.SetRotation(rotation);
    return clone;
}

// Only marks the object and its present descendants. They stay in objects_ until RemovePending
// runs at the end of the frame, so pointers held by the running steps remain valid until then.
void Engine::Destroy(SceneObject* object) {
    if (!object) {
        return;
    }
    ForEachInTree(*object, [](SceneObject& o) { o.pendingDestroy_ = true; });
    anyPendingDestroy_ = true;
}

void Engine::KeepAcrossScreens(SceneObject* object) {
    if (!object) {
        return;
    }
    if (object->parent()) {
        Log::Warning("KeepAcrossScreens: '" + object->name +
                     "' is not a top-level object; its top-level ancestor is kept instead");
        while (object->parent()) {
            object = object->parent();
        }
    }
    // OpenScreen looks for this flag on the root alone, so setting it there keeps the whole tree.
    object->keptAcrossScreens_ = true;
}

// Keeps roots_ in step with a change of parent, and expects parent_ to hold the new value already.
// An object that loses its parent joins the end of roots_, one that gains a parent leaves it, and
// a move between two parents leaves roots_ as it is.
void Engine::OnParentChanged(SceneObject& object, SceneObject* oldParent) {
    if (object.template_) {
        return; // templates are kept out of the scene's top level
    }
    if (oldParent && !object.parent_) {
        roots_.push_back(&object);
    } else if (!oldParent && object.parent_) {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
    Changed();
}

void Engine::MoveToEnd(SceneObject& root) {
    auto it = std::find(roots_.begin(), roots_.end(), &root);
    // An object that is not in roots_, such as a child, is left where it is.
    if (it != roots_.end()) {
        roots_.erase(it);
        roots_.push_back(&root);
    }
}

// [SECTION] Finding

bool Engine::IsSceneObject(const SceneObject& object) const {
    // Staged objects belong to a screen still being built; the finders and behaviour steps pass
    // over them until OpenScreen clears the flag.
    return !object.template_ && !object.staged_;
}

// When several active objects share the tag, the one registered first is returned.
SceneObject* Engine::FindByTag(std::string_view tag) const {
    for (auto& o : objects_) {
        if (o->tag == tag && IsSceneObject(*o) && o->activeWithParents()) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::FindAllByTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    FindAllByTag(tag, found);
    return found;
}

void Engine::FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    // Earlier contents are dropped, so a caller can pass the same vector each frame and reuse its
    // storage.
    out.clear();
    for (auto& o : objects_) {
        if (o->tag == tag && IsSceneObject(*o) && o->activeWithParents()) {
            out.push_back(o.get());
        }
    }
}

SceneObject& Engine::GetByTag(std::string_view tag) const {
    if (SceneObject* found = FindByTag(tag)) {
        return *found;
    }
    throw MissingObjectError("screen '" + activeScreen_ + "' has no active object tagged '" +
                             std::string(tag) + "'");
}

SceneObject& Engine::GetByName(std::string_view name) const {
    if (SceneObject* found = FindByName(name)) {
        return *found;
    }
    throw MissingObjectError("screen '" + activeScreen_ + "' has no active object named '" +
                             std::string(name) + "'");
}

SceneObject* Engine::FindByName(std::string_view name) const {
    // A slash makes the name a path that must equal the object's whole Path(). The object's own
    // name is then not compared, so a name containing a slash is not found by itself.
    if (name.find('/') != std::string_view::npos) {
        for (auto& o : objects_) {
            if (IsSceneObject(*o) && o->activeWithParents() && o->Path() == name) {
                return o.get();
            }
        }
        return nullptr;
    }
    for (auto& o : objects_) {
        if (o->name == name && IsSceneObject(*o) && o->activeWithParents()) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::AllObjects(bool includeInactive) const {
    std::vector<SceneObject*> all;
    all.reserve(objects_.size());
    for (auto& o : objects_) {
        if (IsSceneObject(*o) && (includeInactive || o->activeWithParents())) {
            all.push_back(o.get());
        }
    }
    return all;
}

// [SECTION] Behaviour steps

void Engine::RunGuarded(Behaviour& behaviour, const char* step, const std::function<void()>& run) {
    std::string error;
    try {
        run();
        return;
    } catch (const std::exception& e) {
        error = std::string(behaviour.TypeName()) + " on '" + behaviour.object().name +
                "': " + step + " failed: " + e.what();
    } catch (...) {
        error = std::string(behaviour.TypeName()) + " on '" + behaviour.object().name +
                "': " + step + " failed with an unknown error";
    }
    Log::Error(error);
    std::string_view kind(step);
    // While the first screen is starting, OnLoad and OnStart errors are also kept in a list; those
    // from OnUpdate and OnGui are only logged. The text is moved into the list, so this has to
    // follow the Log::Error call.
    if (firstScreen_ == FirstScreen::Starting && (kind == "OnLoad" || kind == "OnStart")) {
        firstScreenStartErrors_.push_back(std::move(error));
    }
}

void Engine::LoadBehaviours(SceneObject& root) {
    if (!IsSceneObject(root) || !root.activeWithParents()) {
        return;
    }
    // Behaviours are gathered before any OnLoad runs, because an OnLoad may add components or
    // children and so change the lists being walked. Inactive branches are passed over and loaded
    // through OnActivated later.
    std::vector<Behaviour*> toLoad;
    ForEachInTree(root, [&toLoad](SceneObject& o) {
        if (!o.activeWithParents()) {
            return;
        }
        for (auto& c : o.components()) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->loaded_) {
                toLoad.push_back(b);
            }
        }
    });
    for (Behaviour* b : toLoad) {
        // Checked again because an earlier OnLoad in this loop may have loaded b already, for
        // instance by activating its object. The flag is set before the call so that a nested load
        // cannot run it twice, and an OnLoad that throws is not retried.
        if (!b->loaded_) {
            b->loaded_ = true;
            RunGuarded(*b, "OnLoad", [b] { b->OnLoad(); });
        }
    }
}

void Engine::OnActivated(SceneObject& object) {
    LoadBehaviours(object);
}

void Engine::OnComponentAdded(Component& component) {
    Changed();
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    SceneObject& o = component.object();
    // On an inactive or staged object the behaviour stays unloaded, and LoadBehaviours picks it up
    // when the object is activated or the screen opens.
    if (behaviour && IsSceneObject(o) && o.activeWithParents()) {
        behaviour->loaded_ = true;
        RunGuarded(*behaviour, "OnLoad", [behaviour] { behaviour->OnLoad(); });
    }
}

void Engine::RunStarts() {
    FindComponents(stepped_);
    for (Behaviour* b : stepped_) {
        // A behaviour that is disabled or inactive now keeps started_ false, so its OnStart comes
        // in the first frame that finds it enabled and active.
        if (b->loaded_ && !b->started_ && b->enabled && b->object().activeWithParents()) {
            b->started_ = true;
            RunGuarded(*b, "OnStart", [b] { b->OnStart(); });
        }
    }
}

// [SECTION] Frame loop

void Engine::AddPass(std::unique_ptr<FramePass> pass) {
    passes_.push_back(std::move(pass));
}

void Engine::Step(float realSeconds) {
    if (realSeconds < 0) {
        realSeconds = 0;
    }
    time.realSeconds = realSeconds;
    // Game time is scaled real time: 0.02 s at a timeScale of 0.5 advances the game by 0.01 s, and
    // a timeScale of 0 stops it while real time runs on.
    time.gameSeconds = realSeconds * time.timeScale;
    time.gameSecondsSinceStart += time.gameSeconds;
    time.realSecondsSinceStart += realSeconds;
    ++time.frameCount;

    inFrame_ = true;
    // The passes below catch only std::exception, so something else can leave Step early. Were
    // inFrame_ left set, each later OpenScreen outside a frame would be refused.
    struct FrameEnd {
        Engine& engine;
        // Also when a step escapes the guards.
        ~FrameEnd() {
            engine.inFrame_ = false;
            if (engine.firstScreen_ == FirstScreen::Starting) {
                engine.firstScreen_ = FirstScreen::Started; // its first frame is over
            }
        }
    } frameEnd{*this};
    input.BeginFrame();
    handOff.RunPosted();
    for (const auto& pass : passes_) {
        try {
            pass->Run(*this);
        } catch (const std::exception& e) {
            Log::Error(std::string(pass->PassName()) + " failed: " + e.what());
        }
    }

    // Starts run before the updates, and started_ is set nowhere else, so a behaviour created
    // during OnUpdate gets no OnUpdate or OnGui until the next frame has started it.
    RunStarts();
    FindComponents(stepped_);
    for (Behaviour* b : stepped_) {
        if (b->started_ && b->enabled && b->object().activeWithParents()) {
            RunGuarded(*b, "OnUpdate", [b] { b->OnUpdate(); });
        }
    }
    RunRoutines();

    gui_->BeginPass();
    FindComponents(stepped_);
    for (Behaviour* b : stepped_) {
        if (b->started_ && b->enabled && b->object().activeWithParents()) {
            RunGuarded(*b, "OnGui", [b] { b->OnGui(); });
        }
    }
    gui_->EndPass();

    RemovePending();
    // OpenScreen throws while inFrame_ is set, so it must be cleared before the switch below.
    inFrame_ = false;
    if (firstScreen_ == FirstScreen::Starting) {
        firstScreen_ = FirstScreen::Started; // before a switch opens the next screen
    }
    if (pendingScreen_) {
        // Without a screenFiles callback the files count as ready. A result that is neither
        // Missing nor Ready leaves pendingScreen_ set, and the question is asked again next frame.
        const ScreenFiles files = screenFiles ? screenFiles(*pendingScreen_) : ScreenFiles::Ready;
        if (files == ScreenFiles::Missing) {
            Log::Error("cannot open screen '" + *pendingScreen_ +
                       "': its files are not on this device; staying on '" + activeScreen_ + "'");
            pendingScreen_.reset();
        } else if (files == ScreenFiles::Ready) {
            // The name is copied and the request cleared before the switch, so a LoadScreen called
            // by an OnLoad of the new screen is kept for the next frame instead of being wiped.
            std::string name = *pendingScreen_;
            pendingScreen_.reset();
            SwitchScreen(name);
        }
    }
}

// Returns how long the caller may wait before the next Step: 0 when a frame is needed now,
// infinity when nothing here is due, otherwise the shortest routine wait in real seconds.
float Engine::SecondsUntilFrameNeeded() const {
    if (pendingScreen_ || anyPendingDestroy_ || handOff.pending() > 0 || input.touchCount() > 0 ||
        input.mouseHeld()) {
        return 0;
    }
    for (const auto& pass : passes_) {
        if (pass->Busy(*this)) {
            return 0;
        }
    }
    bool moving = false;
    // An enabled behaviour that has not started needs a frame for its OnStart, even when it does
    // not animate.
    ForEachComponent<Behaviour>(
        [&](Behaviour* b) { moving = moving || (b->enabled && (!b->started_ || b->Animating())); });
    if (moving) {
        return 0;
    }
    float due = std::numeric_limits<float>::infinity();
    for (const RoutineEntry& entry : routines_) {
        if (entry.dead) {
            continue;
        }
        const RoutineWait& wait = entry.routine.handle().promise().wait;
        switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return 0;
        case RoutineWait::Kind::GameSeconds:
            // Game waits are turned into real time: 1 s left at a timeScale of 0.5 is due in 2 s.
            // At 0 such a wait makes no progress, so it sets no deadline, and dividing by zero is
            // avoided.
            if (time.timeScale > 0) {
                due = std::min(due, wait.remaining / time.timeScale);
            }
            break;
        case RoutineWait::Kind::RealSeconds:
            due = std::min(due, wait.remaining);
            break;
        }
    }
    return std::max(due, 0.0f);
}

// [SECTION] Routines

void Engine::StartRoutine(Behaviour& owner, Routine routine) {
    // A routine that has already finished is not stored; an exception it ended with is logged
    // here, as ResumeRoutine does for later ones.
    if (routine.done()) {
        if (routine.handle() && routine.handle().promise().error) {
            try {
                std::rethrow_exception(routine.handle().promise().error);
            } catch (const std::exception& e) {
                Log::Error(std::string(owner.TypeName()) + " on '" + owner.object().name +
                           "': routine failed: " + e.what());
            } catch (...) {
                Log::Error(std::string(owner.TypeName()) + " on '" + owner.object().name +
                           "': routine failed with an unknown error");
            }
        }
        return;
    }
    // The owner's object id is stored beside the pointer because a raw pointer cannot show that
    // the object has gone; RunRoutines looks the id up before resuming.
    routines_.push_back(RoutineEntry{&owner, owner.object().id(), std::move(routine)});
    routines_.back().waitFrame = time.frameCount;
}

void Engine::ResumeRoutine(RoutineEntry& entry) {
    Routine::Handle handle = entry.routine.handle();
    handle.resume();
    // Marks the frame in which the new wait began, so that RunRoutines does not charge this
    // frame's time to it.
    entry.waitFrame = time.frameCount;
    if (handle.done()) {
        // The entry is only flagged, since RunRoutines is still walking routines_; its remove_if
        // erases it after the loop.
        entry.dead = true;
        if (std::exception_ptr error = handle.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string(entry.owner->TypeName()) + " on '" +
                           entry.owner->object().name + "': routine failed: " + e.what());
            } catch (...) {
                Log::Error(std::string(entry.owner->TypeName()) + " on '" +
                           entry.owner->object().name + "': routine failed with an unknown error");
            }
        }
    }
}

namespace {
// Frame durations summed in float drift by a few ulps; a wait of 0.5 s stepped
// in 0.1 s frames ends on the fifth frame, not the sixth.
constexpr float kWaitTolerance = 1e-5f;
} // namespace

void Engine::RunRoutines() {
    // Only the routines that exist now take part; those started during this pass
    // (or whose wait began in this frame) wait for the next frame.
    std::size_t count = routines_.size();
    auto it = routines_.begin();
    for (std::size_t i = 0; i < count && it != routines_.end(); ++i, ++it) {
        RoutineEntry& entry = *it;
        if (entry.dead) {
            continue;
        }
        // Checked before resuming, because the routine's body may use its owner.
        if (!SceneObject::FindById(entry.ownerObject)) {
            entry.dead = true;
            continue;
        }
        if (entry.waitFrame == time.frameCount) {
            continue;
        }
        RoutineWait& wait = entry.routine.handle().promise().wait;
        bool ready = false;
        switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            ready = true;
            break;
        case RoutineWait::Kind::GameSeconds:
            // Time past the end is not a problem: a 0.25 s wait in 0.1 s frames ends on the third
            // frame with about -0.05 s remaining.
            wait.remaining -= time.gameSeconds;
            ready = wait.remaining <= kWaitTolerance;
            break;
        case RoutineWait::Kind::RealSeconds:
            wait.remaining -= time.realSeconds;
            ready = wait.remaining <= kWaitTolerance;
            break;
        }
        if (ready && !entry.dead) {
            ResumeRoutine(entry);
        }
    }
    routines_.remove_if([](const RoutineEntry& e) { return e.dead; });
}

// [SECTION] Removal and screens

void Engine::RemoveObjects(const std::function<bool(const SceneObject&)>& which) {
    std::unordered_set<const SceneObject*> doomed;
    for (auto& o : objects_) {
        if (which(*o)) {
            doomed.insert(o.get());
        }
    }
    if (doomed.empty()) {
        return;
    }
    Changed();
    // Done while the doomed objects are still alive, so that FindById can turn ids into pointers.
    // An id that finds nothing gives null, which is not in the set, and that entry is left for
    // RunRoutines to drop.
    routines_.remove_if([&doomed](const RoutineEntry& e) {
        return doomed.count(SceneObject::FindById(e.ownerObject)) > 0;
    });
    for (const SceneObject* o : doomed) {
        auto* object = const_cast<SceneObject*>(o);
        // Only the top of a doomed branch needs detaching, so that the surviving parent keeps no
        // pointer to a freed child. Links between two doomed objects vanish together.
        if (object->parent_ && !doomed.count(object->parent_)) {
            object->DetachFromParent();
        }
    }
    // Follows the detaching because OnParentChanged adds an object that has lost its parent to
    // roots_.
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(),
                                [&doomed](SceneObject* r) { return doomed.count(r) > 0; }),
                 roots_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&doomed](const std::unique_ptr<SceneObject>& o) {
                                      return doomed.count(o.get()) > 0;
                                  }),
                   objects_.end());
}

void Engine::RemovePending() {
    if (!anyPendingDestroy_) {
        return;
    }
    // Cleared before the removal, so a Destroy called while objects are being freed sets it again
    // for the next frame.
    anyPendingDestroy_ = false;
    RemoveObjects([](const SceneObject& o) { return o.pendingDestroy_; });
}

void Engine::LoadScreen(const std::string& name) {
    // Only records the request; a second call before the switch replaces the first.
    pendingScreen_ = name;
}

namespace {
const SceneObject& RootOf(const SceneObject& o) {
    const SceneObject* at = &o;
    while (at->parent()) {
        at = at->parent();
    }
    return *at;
}
} // namespace

void Engine::OpenScreen(const std::string& name) {
    if (inFrame_ || opening_) {
        // Closing the old screen here would free objects the frame (or the
        // screen being opened) is still walking.
        throw std::logic_error("Engine::OpenScreen('" + name + "') was called " +
                               (inFrame_ ? "inside a frame" : "while a screen was opening") +
                               "; use Engine::LoadScreen, which switches screens at the end of "
                               "the frame");
    }
    opening_ = true;
    // Clears opening_ on each way out, exceptions included. Until then it stays set through the
    // OnLoad calls, so an OnLoad that calls OpenScreen gets the logic_error.
    struct OpeningEnd {
        bool& opening;
        ~OpeningEnd() { opening = false; }
    } openingEnd{opening_};
    ScreenLoader loader(*this);
    try {
        loader.Build(name);
    } catch (...) {
        // A failed build drops just the staged objects; the old screen has not been touched and
        // carries on.
        RemoveObjects([](const SceneObject& o) { return o.staged_; });
        throw;
    }
    // The new screen is complete: close the old one, keeping the survivors.
    RemoveObjects([](const SceneObject& o) { return !o.staged_ && !RootOf(o).keptAcrossScreens_; });
    Changed();
    std::vector<SceneObject*> newRoots;
    // The flag is cleared on all objects before the first OnLoad, so a behaviour can find anything
    // in the new screen. Roots are gathered separately because an OnLoad may create objects and
    // change objects_.
    for (auto& o : objects_) {
        if (o->staged_) {
            o->staged_ = false;
            if (!o->parent_ && !o->template_) {
                newRoots.push_back(o.get());
            }
        }
    }
    // Set before the OnLoad calls so that a MissingObjectError thrown from one names the new
    // screen.
    activeScreen_ = name;
    if (firstScreen_ == FirstScreen::NotOpened) {
        firstScreen_ = FirstScreen::Starting; // until the end of its first frame
    }
    for (SceneObject* root : newRoots) {
        LoadBehaviours(*root);
    }
    if (onScreenOpened) {
        onScreenOpened(name);
    }
}

// Turns a failure to open into a log entry so that the frame loop goes on. When the build fails,
// activeScreen_ still holds the old name, which the message reports.
void Engine::SwitchScreen(const std::string& name) {
    try {
        OpenScreen(name);
    } catch (const std::exception& e) {
        Log::Error("cannot open screen '" + name + "': " + e.what() + "; staying on '" +
                   activeScreen_ + "'");
    }
}

} // namespace ph
