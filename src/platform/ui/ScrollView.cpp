/*
 * Moves a content rectangle by pointer drags and by the glide after them. Both ways end in
 * MoveContent, which shifts the content and then takes back whatever ClampCorrection finds to be
 * too far. Velocity is kept in the content's parent units and measured from the movement really
 * applied, so pushing against an edge builds up no speed. While a drag is on, Tick does nothing.
 */
#include "platform/ui/ScrollView.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiRect.h"

#include <cmath>
#include <limits>

namespace ph {

SceneObject* ScrollView::viewportObject() const {
    SceneObject* v = viewport.get();
    return v ? v : &object();
}

UiRect* ScrollView::contentRect() const {
    SceneObject* c = content.get();
    return c ? c->Get<UiRect>() : nullptr;
}

// [SECTION] Dragging

void ScrollView::BeginDrag() {
    dragging_ = true;
    velocity_ = Vec2(0);
}

void ScrollView::Drag(Vec2 screenDelta, float realSeconds) {
    Vec2 applied = ScrollBy(screenDelta);
    // Without elapsed time no speed can be measured; the last one stays.
    if (realSeconds > 0) {
        velocity_ = applied / realSeconds;
    }
}

void ScrollView::EndDrag() {
    dragging_ = false;
    if (!inertia) {
        velocity_ = Vec2(0);
    }
}

void ScrollView::Tick(float realSeconds) {
    if (dragging_ || realSeconds <= 0) {
        return;
    }
    // The decay alone approaches zero without reaching it, so a glide slower than 1 unit per
    // second is ended here.
    if (!inertia || glm::length(velocity_) < 1.0f) {
        velocity_ = Vec2(0);
        return;
    }
    // The power makes the slowdown independent of frame length: at 0.135, two ticks of half a
    // second leave the same share as one of a full second.
    velocity_ *= std::pow(decelerationRate, realSeconds);
    Vec2 wanted = velocity_ * realSeconds;
    Vec2 moved = MoveContent(wanted);
    for (int i = 0; i < 2; ++i) {
        if (std::abs(moved[i] - wanted[i]) > 1e-3f) {
            velocity_[i] = 0; // ran into an edge
        }
    }
}

Vec2 ScrollView::ScrollBy(Vec2 screenDelta) {
    UiRect* c = contentRect();
    if (!c) {
        return Vec2(0);
    }
    Vec2 delta = screenDelta;
    if (SceneObject* parent = c->object().parent()) {
        // The 0 as fourth component makes this a direction: the parent's scale and rotation apply,
        // its position does not.
        delta = Vec2(glm::inverse(ui::LocalToWorld(*parent)) * Vec4(screenDelta, 0, 0));
    }
    return MoveContent(delta);
}

Vec2 ScrollView::MoveContent(Vec2 parentDelta) {
    UiRect* c = contentRect();
    if (!c) {
        return Vec2(0);
    }
    if (!horizontal) {
        parentDelta.x = 0;
    }
    if (!vertical) {
        parentDelta.y = 0;
    }
    // The shift comes first because ClampCorrection measures the content where it now is. If 30
    // units up leave a gap of 10 at the bottom, the fix is -10 and 20 is returned.
    c->ShiftOffsets(parentDelta);
    Vec2 fix = ClampCorrection();
    c->ShiftOffsets(fix);
    return parentDelta + fix;
}

// The shift, in the content's parent units, that brings the content back
// inside the viewport along the enabled axes.
Vec2 ScrollView::ClampCorrection() const {
    UiRect* c = contentRect();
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
        // Bounds are taken in the viewport's space, so scaled or rotated content is measured by
        // its enclosing box.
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
        if (hi[i] - lo[i] <= vmax - vmin) {
            fix[i] = i == 1 ? vmax - hi[i] : vmin - lo[i]; // small content: top or left
        } else if (lo[i] > vmin) {
            // Content here is larger than the viewport, so there can be a gap at one edge at most.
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
    // Under a rotated parent the conversion can spill into the other axis; a disabled axis must
    // not move.
    if (!horizontal) {
        out.x = 0;
    }
    if (!vertical) {
        out.y = 0;
    }
    return out;
}

} // namespace ph
