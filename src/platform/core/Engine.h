#pragma once
// The engine: owns the scene objects of the active screen (and those that
// survive screen switches), runs the frame loop and the frame routines, and
// holds time, input and the screen's pixel size.

#include "platform/core/FramePass.h"
#include "platform/core/HandOff.h"
#include "platform/core/Input.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ph {

class Behaviour;
class ImmediateGui;

// A scene object a step needs is not there (a tag or name the screen lacks).
class MissingObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // [SECTION] Objects
    // A new empty object, at the top level or under `parent` (local placement at rest).
    SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr);
    // Clones of `original` with its descendants and components; references inside
    // the copied subtree point into the clone. The clone's behaviours get OnLoad
    // at once (when active) and OnStart before their next frame.
    //  - at the top level, keeping the original's world placement;
    SceneObject* Clone(const SceneObject& original);
    //  - under `parent`, keeping the original's local placement (or its world one);
    SceneObject* Clone(const SceneObject& original, SceneObject* parent,
                       bool keepWorldPlacement = false);
    //  - at a world position and rotation, optionally under a parent.
    SceneObject* Clone(const SceneObject& original, const Vec3& position, const Quat& rotation,
                       SceneObject* parent = nullptr);
    // Marks the object and its descendants for removal at the end of the frame.
    void Destroy(SceneObject* object);
    // Keeps a top-level object (and its subtree) across screen switches.
    void KeepAcrossScreens(SceneObject* object);

    // [SECTION] Finding (active objects of the scene, in creation order; objects
    // pending removal are still found until the end of the frame)
    SceneObject* FindByTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllByTag(std::string_view tag) const;
    // The same into `out` (cleared first). Its capacity is kept, so a buffer the
    // caller holds makes a query each frame cost no allocation.
    void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    SceneObject* FindByName(std::string_view name) const;
    // The same for an object the screen must have: throws MissingObjectError
    // naming the tag or name and the screen when there is none.
    SceneObject& GetByTag(std::string_view tag) const;
    SceneObject& GetByName(std::string_view name) const;
    // All scene objects (not templates), in creation order.
    std::vector<SceneObject*> AllObjects(bool includeInactive = false) const;
    // Top-level scene objects in sibling order.
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // The first component of kind T on the scene objects in creation order.
    template <class T> T* FindComponent(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (IsSceneObject(*o) && (includeInactive || o->activeWithParents())) {
                if (T* t = o->Get<T>()) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> found;
        FindComponents(found, includeInactive);
        return found;
    }
    // The same into `out` (cleared first; its capacity is kept, as above).
    template <class T>
    void FindComponents(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (Component* c : KindList<T>()) {
            auto* t = static_cast<T*>(c);
            if (includeInactive || t->object().activeWithParents()) {
                out.push_back(t);
            }
        }
    }
    // Every component of kind T on the scene's objects, active or not, in the
    // order of their objects' creation. The per-kind lists are kept until an
    // object or component is added or removed, so per-frame queries cost no casts.
    template <class T> std::vector<T*> ComponentsOfType() const {
        const std::vector<Component*>& all = KindList<T>();
        std::vector<T*> typed;
        typed.reserve(all.size());
        for (Component* c : all) {
            typed.push_back(static_cast<T*>(c));
        }
        return typed;
    }
    // Calls `visit(T*)` for each component of kind T on an active object (with
    // includeInactive, on any object), in the order of FindComponents, without
    // making a list. `visit` must not add or remove objects or components.
    template <class T, class Visit>
    void ForEachComponent(Visit&& visit, bool includeInactive = false) const {
        static_assert(std::is_base_of_v<Component, T>, "ForEachComponent needs a component kind");
        const std::vector<Component*>& all =
            CachedKind(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        for (Component* c : all) {
            if (includeInactive || c->object().activeWithParents()) {
                visit(static_cast<T*>(c));
            }
        }
    }

    // Changes whenever objects or components come or go or an object changes
    // parent; no two engines ever share a value, so a cache keyed by it cannot
    // take one engine's objects for another's.
    std::uint64_t generation() const { return generation_; }

    // [SECTION] Screens
    // Requests a switch; it takes effect at the end of the frame. A screen that
    // cannot be loaded is logged and the current screen keeps running.
    void LoadScreen(const std::string& name);
    // Opens a screen at once, outside frames only (before the first frame, or
    // between frames). Throws the load error; throws std::logic_error when
    // called inside a frame (from a step, routine or click): use LoadScreen there.
    void OpenScreen(const std::string& name);
    const std::string& activeScreenName() const { return activeScreen_; }
    // Called after each completed screen switch (the runner, tests).
    std::function<void(const std::string&)> onScreenOpened;
    // Whether a screen's files are here, asked before a requested switch
    // (LoadScreen) takes effect, where they may still be on their way (the
    // browser fetches a scene's models when it is first opened). Coming keeps
    // the request and asks again at the end of the next frame; Missing drops
    // it, logged, and the current screen keeps running. Unset: always Ready.
    enum class ScreenFiles { Ready, Coming, Missing };
    std::function<ScreenFiles(const std::string&)> screenFiles;

    // [SECTION] Frame loop
    // Runs one frame of `realSeconds`: input, the work handed off from other
    // threads, the frame passes, each-frame steps, frame routines, the GUI
    // pass, end-of-frame removal and screen switch.
    void Step(float realSeconds);
    Time time;
    Input input;
    // Work posted from other threads, run at the start of the next frame (HandOff.h).
    HandOff handOff;
    Vec2 screenSize{1080, 1920}; // pixels
    // Adds a pass that runs each frame after input, before any behaviour step
    // (in the order added; see FramePass.h).
    void AddPass(std::unique_ptr<FramePass> pass);
    // The first pass of kind T, or null.
    template <class T> T* FindPass() const {
        for (const auto& pass : passes_) {
            if (auto* found = dynamic_cast<T*>(pass.get())) {
                return found;
            }
        }
        return nullptr;
    }
    // The immediate-mode GUI the OnGui pass draws into; the headless one by default.
    ImmediateGui& gui() { return *gui_; }
    void SetGui(ImmediateGui* gui);

    // Seconds from the end of the last Step until the engine needs its next
    // frame to keep what it shows and times true: 0 while anything moves or
    // waits for a frame (a pass at work, a behaviour animating or not yet
    // started, a routine waiting for the next frame, work handed off, objects
    // to remove, a screen switch pending, a finger or the mouse button down);
    // else the nearest routine timer (a game-time wait at its time scale);
    // infinity when only input or work handed off can call for a frame. A
    // window's run sleeps that long when its frames change nothing shown.
    float SecondsUntilFrameNeeded() const;

    // [SECTION] Routines (Behaviour::StartRoutine ends here)
    void StartRoutine(Behaviour& owner, Routine routine);
    std::size_t routineCount() const { return routines_.size(); }

    // [SECTION] Engine-internal notifications
    void OnActivated(SceneObject& object);
    void OnComponentAdded(Component& component);
    void MoveToEnd(SceneObject& root);
    // Keeps the list of top-level objects in step with SceneObject::SetParent.
    void OnParentChanged(SceneObject& object, SceneObject* oldParent);
    // Runs a step of a behaviour, logging what it throws (the behaviour and object named).
    void RunGuarded(Behaviour& behaviour, const char* step, const std::function<void()>& run);

    // [SECTION] The first screen's start-up
    // What the load and start steps of the first screen this engine opened
    // threw, as logged ("GameManager on 'GameController': OnStart failed:
    // ..."): its behaviours' OnLoad while it opened, and the OnLoad and
    // OnStart steps of the frame after. The frame loop logs them and carries
    // on; a runner reads them to tell that the screen did not start.
    const std::vector<std::string>& firstScreenStartErrors() const {
        return firstScreenStartErrors_;
    }

    // Screen loading builds here; used by ScreenLoader.
    SceneObject* CreateStagedObject(const std::string& name, SceneObject* parent, bool asTemplate);

private:
    const std::vector<Component*>& CachedKind(const std::type_info& kind,
                                              bool (*isKind)(Component*)) const;
    template <class T> const std::vector<Component*>& KindList() const {
        static_assert(std::is_base_of_v<Component, T>, "a component kind is needed");
        return CachedKind(typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    }
    void Changed() { generation_ = NextGeneration(); }
    static std::uint64_t NextGeneration();

    struct KindCache {
        std::uint64_t generation = 0;
        std::vector<Component*> components;
    };
    mutable std::unordered_map<std::type_index, KindCache> kinds_;
    std::uint64_t generation_ =
        NextGeneration(); // renewed whenever objects or components come or go

    struct RoutineEntry {
        Behaviour* owner;
        std::uint64_t ownerObject;
        Routine routine;
        long waitFrame = 0; // frame in which the current wait began
        bool dead = false;
    };
    SceneObject* CloneTree(const SceneObject& original, SceneObject* parent,
                           std::vector<std::pair<std::uint64_t, std::uint64_t>>& idMap);
    void RegisterObject(std::unique_ptr<SceneObject> object, SceneObject* parent);
    void LoadBehaviours(SceneObject& root);
    void RunStarts();
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& entry);
    void RemovePending();
    void RemoveObjects(const std::function<bool(const SceneObject&)>& which);
    void SwitchScreen(const std::string& name);
    bool IsSceneObject(const SceneObject& object) const;

    std::vector<std::unique_ptr<SceneObject>> objects_; // creation order
    std::vector<SceneObject*> roots_;
    std::list<RoutineEntry> routines_; // stable while routines start routines
    std::optional<std::string> pendingScreen_;
    std::string activeScreen_;
    bool anyPendingDestroy_ = false;
    bool inFrame_ = false; // Step is walking the objects (OpenScreen is refused)
    bool opening_ = false; // OpenScreen is building and loading a screen (likewise)
    // The first screen is loading or in its first frame: the errors of its load
    // and start steps are kept.
    enum class FirstScreen { NotOpened, Starting, Started };
    FirstScreen firstScreen_ = FirstScreen::NotOpened;
    std::vector<std::string> firstScreenStartErrors_;
    std::vector<std::unique_ptr<FramePass>> passes_;
    std::vector<Behaviour*> stepped_; // the behaviours a step of the frame walks
    std::unique_ptr<ImmediateGui> headlessGui_;
    ImmediateGui* gui_ = nullptr;
};

} // namespace ph
