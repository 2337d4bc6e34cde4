#pragma once
// A scroll view: dragging one pointer over it moves its content rectangle
// (both offsets, by the drag in the content's parent units, i.e. canvas units
// under an unscaled parent), kept inside the viewport: content larger than the
// viewport may not leave a gap at either edge; smaller content sits at the
// top (vertical) or left (horizontal). After a drag the content glides on and
// slows down (inertia, in real time). Only the enabled axes move.
//
// The viewport clips what is drawn and hit inside it: a descendant of the
// viewport object is drawn and caught by pointers only within the viewport's
// rectangle. Setting the content's offsets from code is not clamped.

#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"

namespace ph {

class UiRect;

class ScrollView : public Component {
    PH_COMPONENT(ScrollView)
public:
    ObjectRef content;               // object with the content's UiRect
    ObjectRef viewport;              // = none: the scroll view's own object
    bool horizontal = true;          // = true
    bool vertical = true;            // = true
    bool inertia = true;             // = true
    float decelerationRate = 0.135f; // = 0.135, share of the speed left after one second

    SceneObject* viewportObject() const;
    UiRect* contentRect() const;

    // [SECTION] Dragging (UiPointerEvents drives it; code may too)
    void BeginDrag();
    // Moves the content by a screen movement in pixels and measures the speed
    // for the inertia over `realSeconds` seconds.
    void Drag(Vec2 screenDelta, float realSeconds);
    void EndDrag();
    bool dragging() const { return dragging_; }
    // Content speed in its parent's units per second.
    Vec2 velocity() const { return velocity_; }
    // The inertia glide of one frame (UiPointerEvents::Process).
    void Tick(float realSeconds);

    // Moves the content by a screen movement (pixels) and clamps it; returns
    // the movement applied, in the content's parent units.
    Vec2 ScrollBy(Vec2 screenDelta);

private:
    Vec2 MoveContent(Vec2 parentDelta);
    Vec2 ClampCorrection() const;
    bool dragging_ = false;
    Vec2 velocity_{0, 0};
};

} // namespace ph
