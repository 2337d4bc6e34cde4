/*
 * Turns each frame's touches and mouse state into button clicks, slider values and scrolling. Run
 * builds a front-to-back hit list, sends the touches and then the mouse through Press, Move and
 * Release against it, and ends by updating the pressed looks and ticking the scroll views. What a
 * pointer took at its press stays in pointers_ under its id until release, as object references
 * that are looked up again at each use. The hit list holds raw pointers, so it lives only within
 * one Run and is rebuilt after a click. HitAll, HitTop and DrawList collect their own list and do
 * not depend on it.
 */
#include "platform/ui/UiPointerEvents.h"

#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiVisual.h"

#include <algorithm>
#include <stdexcept>

namespace ph {

namespace {

// The nearest enabled Button from the object upwards (the object first).
Button* NearestButton(SceneObject* o) {
    // A disabled Button is skipped and the walk goes on, but an enabled one that is not
    // interactable ends it: Press then takes no button, rather than one further up.
    for (; o; o = o->parent()) {
        if (Button* b = o->Get<Button>(); b && b->enabled) {
            return b;
        }
    }
    return nullptr;
}

// The nearest object from this one upwards with an enabled Slider or ScrollView.
SceneObject* NearestDragTarget(SceneObject* o) {
    // The nearest object wins, so a slider inside a scroll view takes the drag. Interactable is
    // not asked here: a locked slider still stops the walk, and dragging on it does not scroll the
    // view around it.
    for (; o; o = o->parent()) {
        Slider* slider = o->Get<Slider>();
        ScrollView* scroll = o->Get<ScrollView>();
        if ((slider && slider->enabled) || (scroll && scroll->enabled)) {
            return o;
        }
    }
    return nullptr;
}

ScrollView* ScrollOf(const ObjectRef& ref) {
    SceneObject* o = ref.get();
    ScrollView* s = o ? o->Get<ScrollView>() : nullptr;
    return s && s->enabled ? s : nullptr;
}

// Unlike the search at the press, this also demands interactable, so a slider locked in mid-drag
// stops following the pointer.
Slider* SliderOf(const ObjectRef& ref) {
    SceneObject* o = ref.get();
    Slider* s = o ? o->Get<Slider>() : nullptr;
    return s && s->enabled && s->interactable ? s : nullptr;
}

} // namespace

// [SECTION] The frame

UiPointerEvents& UiPointerEvents::Of(const Engine& engine) {
    if (auto* pass = engine.FindPass<UiPointerEvents>()) {
        return *pass;
    }
    throw std::logic_error("UiPointerEvents::Of: this engine has no user-interface pointer pass; "
                           "call AddEnginePasses(engine) after creating it");
}

bool UiPointerEvents::Busy(const Engine& engine) const {
    if (!pointers_.empty() || !visualButtons_.empty()) {
        return true;
    }
    // Run does not tick disabled views, so speed left over on one must not count as gliding.
    bool gliding = false;
    engine.ForEachComponent<ScrollView>([&](ScrollView* s) {
        gliding = gliding || (s->enabled && (s->dragging() || s->velocity() != Vec2(0)));
    });
    return gliding;
}

void UiPointerEvents::Run(Engine& engine) {
    // Real time, kept in a member because Move passes it to ScrollView::Drag without receiving it
    // as a parameter.
    frameSeconds_ = engine.time.realSeconds;
    // Collected before any click handler runs, so a view added by a click gets its first Tick in
    // the next frame.
    engine.FindComponents(scrolls_);
    RefreshHits(engine);

    fingersOverUI_.clear();
    seen_.clear();
    for (const Touch& t : engine.input.touches()) {
        seen_.push_back(t.fingerId);
        // Asked before the phase is handled, so a finger lifting in this frame is still listed,
        // judged by the screen as it was before its own click.
        if (TopHit(t.position)) {
            fingersOverUI_.push_back(t.fingerId);
        }
        switch (t.phase) {
        case TouchPhase::Began:
            if (pointers_.count(t.fingerId)) {
                Release(engine, t.fingerId, t.position, false); // pressed again between frames
            }
            Press(engine, t.fingerId, t.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (pointers_.count(t.fingerId)) {
                Move(engine, t.fingerId, t.position);
            } else {
                // A finger first met in mid-touch starts its press here, and its drag threshold
                // counts from this position.
                Press(engine, t.fingerId, t.position);
            }
            break;
        case TouchPhase::Ended:
            Release(engine, t.fingerId, t.position, true);
            break;
        case TouchPhase::Canceled:
            Release(engine, t.fingerId, t.position, false);
            break;
        }
    }
    // Fingers that vanished without an end (input cleared) are cancelled.
    gone_.clear();
    // The ids are gathered first because Release erases from pointers_, which would break this
    // iteration. The mouse is left out since its id never enters seen_.
    for (auto& [id, pointer] : pointers_) {
        if (id != kMousePointerId && std::find(seen_.begin(), seen_.end(), id) == seen_.end()) {
            gone_.push_back(id);
        }
    }
    for (int id : gone_) {
        // Passing the stored position makes Release skip its Move, so a vanished finger causes no
        // last drag step.
        Release(engine, id, pointers_[id].lastPosition, false);
    }

    Vec2 mouse = engine.input.mousePosition();
    bool mouseDown = engine.input.mouseHeld();
    mouseOverUI_ = TopHit(mouse) != nullptr;
    // The mouse has no phases, so they come from comparing with the last frame: up then down is a
    // press, down twice a move, down then up a release.
    if (mouseDown && !mouseWasDown_) {
        Press(engine, kMousePointerId, mouse);
    } else if (mouseDown) {
        Move(engine, kMousePointerId, mouse);
    } else if (mouseWasDown_) {
        Release(engine, kMousePointerId, mouse, true);
    }
    mouseWasDown_ = mouseDown;

    // Runs after all releases, so a button let go in this frame loses its pressed look in this
    // frame too.
    UpdatePressedVisuals();
    for (ScrollView* s : scrolls_) {
        if (s->enabled) {
            s->Tick(engine.time.realSeconds);
        }
    }
    hits_.clear(); // objects may go at the end of the frame
    items_.clear();
}

bool UiPointerEvents::IsPointerOverUI(int fingerId) const {
    if (fingerId == kMousePointerId) {
        return mouseOverUI_;
    }
    return std::find(fingersOverUI_.begin(), fingersOverUI_.end(), fingerId) !=
           fingersOverUI_.end();
}

bool UiPointerEvents::IsMouseOverUI() const {
    return mouseOverUI_;
}

// [SECTION] Hits

std::vector<UiVisual*> UiPointerEvents::HitAll(Engine& engine, Vec2 screenPoint) const {
    // Collected afresh because hits_ is empty outside Run. The items come back to front, hence the
    // reverse walk.
    std::vector<UiDrawItem> items = CollectGraphics(engine);
    std::vector<UiVisual*> found;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->worldSpace || (it->clipped && !it->clipRect.Contains(screenPoint))) {
            continue;
        }
        if (it->graphic->HitTest(screenPoint)) {
            found.push_back(it->graphic);
        }
    }
    return found;
}

UiVisual* UiPointerEvents::HitTop(Engine& engine, Vec2 screenPoint) const {
    std::vector<UiVisual*> all = HitAll(engine, screenPoint);
    return all.empty() ? nullptr : all.front();
}

std::vector<UiDrawItem> UiPointerEvents::DrawList(Engine& engine) const {
    return CollectGraphics(engine);
}

void UiPointerEvents::RefreshHits(Engine& engine) {
    hits_.clear();
    CollectGraphics(engine, items_);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->worldSpace) {
            hits_.push_back({it->graphic, it->clipped, it->clipRect});
        }
    }
}

// HitTest reads the live state, so a graphic disabled since the last refresh is passed over
// although it is still in the list.
UiVisual* UiPointerEvents::TopHit(Vec2 screenPoint) const {
    for (const HitCandidate& h : hits_) {
        if (h.clipped && !h.clipRect.Contains(screenPoint)) {
            continue;
        }
        if (h.graphic->HitTest(screenPoint)) {
            return h.graphic;
        }
    }
    return nullptr;
}

// [SECTION] Pointers

void UiPointerEvents::Press(Engine&, int id, Vec2 position) {
    // The pointer is stored even when it hits nothing. Otherwise Run would take the next Moved
    // touch for a new press, and a finger sliding in from empty space would grab a button.
    Pointer p;
    p.pressPosition = position;
    p.lastPosition = position;
    if (UiVisual* g = TopHit(position)) {
        SceneObject* o = &g->object();
        // Button and drag target are taken independently: a button in a scrolling list holds both
        // until the pointer is released or moves far enough to scroll.
        if (Button* b = NearestButton(o); b && b->interactable) {
            p.button = &b->object();
        }
        if (SceneObject* target = NearestDragTarget(o)) {
            p.dragTarget = target;
            Slider* slider = target->Get<Slider>();
            // An enabled Slider goes before a ScrollView on the same object. If it is not
            // interactable, drag stays None and the pointer neither slides nor scrolls.
            if (slider && slider->enabled) {
                if (slider->interactable) {
                    p.drag = DragKind::Sliding;
                    slider->SetValueFromScreenPoint(position);
                }
            } else {
                p.drag = DragKind::PendingScroll;
            }
        }
    }
    pointers_[id] = p;
}

void UiPointerEvents::Move(Engine&, int id, Vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        return;
    }
    Pointer& p = it->second;
    Vec2 delta = position - p.lastPosition;
    p.lastPosition = position;
    switch (p.drag) {
    case DragKind::None:
        break;
    case DragKind::PendingScroll:
        // Measured from the press, not from the last step. Pressed at (100, 100), a move to (106,
        // 100) is 6 pixels and waits; (112, 100) is 12, above 10, and scrolls by the whole 12, so
        // the content catches up with the finger.
        if (glm::length(position - p.pressPosition) > kDragThreshold) {
            ScrollView* scroll = ScrollOf(p.dragTarget);
            if (scroll && !scroll->dragging()) {
                scroll->BeginDrag();
                scroll->Drag(position - p.pressPosition, frameSeconds_);
                p.drag = DragKind::Scrolling;
                p.button = nullptr; // the drag took the press
            } else {
                // Another pointer already drags this view, or it is gone. This pointer gives up
                // scrolling until its next press but keeps its button, so it can still click.
                p.drag = DragKind::None;
            }
        }
        break;
    case DragKind::Scrolling:
        if (ScrollView* scroll = ScrollOf(p.dragTarget)) {
            scroll->Drag(delta, frameSeconds_);
        } else {
            p.drag = DragKind::None;
        }
        break;
    case DragKind::Sliding:
        if (Slider* slider = SliderOf(p.dragTarget)) {
            // A resting pointer leaves the value alone, so a value set elsewhere meanwhile is not
            // overwritten.
            if (delta != Vec2(0)) {
                slider->SetValueFromScreenPoint(position);
            }
        } else {
            p.drag = DragKind::None;
        }
        break;
    }
}

void UiPointerEvents::Release(Engine& engine, int id, Vec2 position, bool mayClick) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        return;
    }
    if (position != it->second.lastPosition) {
        // A lift without movement keeps the speed of the last move (a flick).
        Move(engine, id, position);
    }
    // Move neither adds nor removes pointers, so the iterator still holds. The entry is copied and
    // erased before Click, so the handler runs with this pointer no longer held.
    Pointer p = it->second;
    pointers_.erase(it);
    if (p.drag == DragKind::Scrolling) {
        if (ScrollView* scroll = ScrollOf(p.dragTarget)) {
            scroll->EndDrag();
        }
    }
    SceneObject* pressed = p.button.get();
    if (!mayClick || !pressed) {
        return;
    }
    // Hit again at the lift position, since the button may have been covered, disabled or locked
    // since the press.
    UiVisual* g = TopHit(position);
    Button* now = g ? NearestButton(&g->object()) : nullptr;
    if (!now || &now->object() != pressed || !now->interactable) {
        return;
    }
    // Copied beforehand because the handler may rename or remove the object, and the log line
    // still needs the name.
    std::string name = pressed->name;
    try {
        now->Click();
    } catch (const std::exception& e) {
        Log::Error("button '" + name + "': click failed: " + e.what());
    } catch (...) {
        Log::Error("button '" + name + "': click failed with an unknown error");
    }
    // Also reached after a throw, so the remaining pointers of this frame meet the screen as the
    // handler left it.
    RefreshHits(engine); // the click may have changed what is on screen
}

// Clears the old looks first and then sets the current ones, so a button held by two fingers stays
// pressed when one lifts. Sliding off a button drops the look and sliding back restores it,
// because the pointer keeps its button.
void UiPointerEvents::UpdatePressedVisuals() {
    for (const ObjectRef& ref : visualButtons_) {
        if (SceneObject* o = ref.get()) {
            if (Button* b = o->Get<Button>()) {
                b->pressedVisual = false;
            }
        }
    }
    visualButtons_.clear();
    for (auto& [id, p] : pointers_) {
        SceneObject* pressed = p.button.get();
        if (!pressed) {
            continue;
        }
        UiVisual* g = TopHit(p.lastPosition);
        Button* now = g ? NearestButton(&g->object()) : nullptr;
        if (now && &now->object() == pressed) {
            now->pressedVisual = true;
            visualButtons_.push_back(p.button);
        }
    }
}

} // namespace ph
