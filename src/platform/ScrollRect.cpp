/*
 * Moves a content rectangle under a viewport, by drag and by the speed a drag leaves behind, and
 * holds it to the viewport's edges. Drag turns a screen delta into the content's parent units and
 * passes it to MoveContent, which shifts the content and then shifts it back by whatever
 * ClampCorrection finds. The movement that survives sets velocity_, which Tick decays and feeds
 * through the same MoveContent while no drag is under way.
 */
#include "platform/ScrollRect.h"

#include "platform/RectTransform.h"
#include "platform/SceneObject.h"
#include "platform/UiGeometry.h"

#include <cmath>
#include <limits>

namespace ph {

SceneObject* ScrollRect::viewportObject() const {
    SceneObject* v = viewport.get();
    return v ? v : &object();
}

RectTransform* ScrollRect::contentRect() const {
    SceneObject* c = content.get();
    return c ? c->Get<RectTransform>() : nullptr;
}

// [SECTION] Dragging

void ScrollRect::BeginDrag() {
    dragging_ = true;
    velocity_ = Vec2(0);
}

void ScrollRect::Drag(Vec2 screenDelta, float unscaledDeltaTime) {
    Vec2 applied = ScrollBy(screenDelta);
    if (unscaledDeltaTime > 0) {
        // Speed comes from the movement applied, so pulling against an edge builds up none; 30
        // units in 0.02 s give 1500 units per second.
        velocity_ = applied / unscaledDeltaTime;
    }
}

void ScrollRect::EndDrag() {
    dragging_ = false;
    if (!inertia) {
        velocity_ = Vec2(0);
    }
}

void ScrollRect::Tick(float unscaledDeltaTime) {
    if (dragging_ || unscaledDeltaTime <= 0) {
        return;
    }
    if (!inertia || glm::length(velocity_) < 1.0f) {
        velocity_ = Vec2(0);
        return;
    }
    // Raising the rate to the elapsed time makes the decay independent of frame rate: a rate of
    // 0.25 halves the speed over half a second, in one step or in many.
    velocity_ *= std::pow(decelerationRate, unscaledDeltaTime);
    Vec2 wanted = velocity_ * unscaledDeltaTime;
    Vec2 moved = MoveContent(wanted);
    for (int i = 0; i < 2; ++i) {
        if (std::abs(moved[i] - wanted[i]) > 1e-3f) {
            velocity_[i] = 0; // ran into an edge
        }
    }
}

Vec2 ScrollRect::ScrollBy(Vec2 screenDelta) {
    RectTransform* c = contentRect();
    if (!c) {
        return Vec2(0);
    }
    Vec2 delta = screenDelta;
    if (SceneObject* parent = c->object().parent()) {
        // The zero w leaves the parent's translation out, as a delta has no position; under a
        // parent scaled by 2, 10 pixels become 5 units.
        delta = Vec2(glm::inverse(ui::LocalToWorld(*parent)) * Vec4(screenDelta, 0, 0));
    }
    return MoveContent(delta);
}

Vec2 ScrollRect::MoveContent(Vec2 parentDelta) {
    RectTransform* c = contentRect();
    if (!c) {
        return Vec2(0);
    }
    if (!horizontal) {
        parentDelta.x = 0;
    }
    if (!vertical) {
        parentDelta.y = 0;
    }
    c->ShiftOffsets(parentDelta);
    // Measured after the shift, since the correction depends on where the content now stands.
    // Asked for 50 with room for 20, fix is -30 and the caller gets 20.
    Vec2 fix = ClampCorrection();
    c->ShiftOffsets(fix);
    return parentDelta + fix;
}

// The shift, in the content's parent units, that brings the content back
// inside the viewport along the enabled axes.
Vec2 ScrollRect::ClampCorrection() const {
    RectTransform* c = contentRect();
    SceneObject* view = viewportObject();
    if (!c) {
        return Vec2(0);
    }
    Rect viewRect = ui::LocalRect(*view);
    Mat4 viewToWorld = ui::LocalToWorld(*view);
    Mat4 worldToView = glm::inverse(viewToWorld);
    Vec3 corners[4];
    ui::WorldCorners(c->object(), corners);
    float inf = std::numeric_limits<float>::infinity();
    Vec2 lo(inf), hi(-inf);
    for (const Vec3& corner : corners) {
        Vec2 p(worldToView * Vec4(corner, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Vec2 fix(0);
    bool axes[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axes[i]) {
            continue;
        }
        float vmin = viewRect.min()[i], vmax = viewRect.max()[i];
        // Larger content is corrected only when a gap opens: in a viewport from 0 to 100, content
        // from 10 to 210 gets -10, and content from -150 to 50 gets +50.
        if (hi[i] - lo[i] <= vmax - vmin) {
            fix[i] = i == 1 ? vmax - hi[i] : vmin - lo[i]; // small content: top or left
        } else if (lo[i] > vmin) {
            fix[i] = vmin - lo[i];
        } else if (hi[i] < vmax) {
            fix[i] = vmax - hi[i];
        }
    }
    if (fix == Vec2(0)) {
        return fix;
    }
    Vec4 world = viewToWorld * Vec4(fix, 0, 0);
    SceneObject* parent = c->object().parent();
    Vec2 out = parent ? Vec2(glm::inverse(ui::LocalToWorld(*parent)) * world) : Vec2(world);
    // Under a rotated parent a correction along one axis can spill into the other, so a disabled
    // axis is zeroed again here.
    if (!horizontal) {
        out.x = 0;
    }
    if (!vertical) {
        out.y = 0;
    }
    return out;
}

} // namespace ph
