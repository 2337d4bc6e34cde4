/*
 * Places a rectangle inside its parent's from anchors, offsets and pivot, and keeps the object's
 * Transform in step with it. RectIn and PivotIn are plain arithmetic on a given parent rectangle,
 * while the world and screen queries go through the ui functions. FollowLayout links both
 * directions: changed offsets move the Transform, and a moved Transform shifts the offsets. cache_
 * holds the last result, which tells it which side changed.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace ph {

// [SECTION] Derived placement

void UiRect::ShiftOffsets(Vec2 delta) {
    lowerLeftOffset += delta;
    upperRightOffset += delta;
}

// [SECTION] Geometry

namespace {
// Parent units per offset unit in x (see slidesByParentWidth).
float OffsetScaleX(const UiRect& r, const Rect& parentRect) {
    // With a parent 2160 wide the factor is 2160 / 1080 = 2, so an x offset of 1080 moves a full
    // parent width. The y offsets are not scaled.
    return r.slidesByParentWidth ? parentRect.width / Canvas::kReferenceWidth : 1.0f;
}
} // namespace

// Only size and pivot show in the result. In a parent of 1000 x 500, centred anchors with offsets
// (-50, -20) and (50, 20) give a size of 100 x 40, and a centred pivot makes that (-50, -20, 100,
// 40).
Rect UiRect::RectIn(const Rect& parentRect) const {
    Vec2 k(OffsetScaleX(*this, parentRect), 1);
    Vec2 lo = parentRect.min() + parentRect.size() * lowerLeftAnchor + lowerLeftOffset * k;
    Vec2 hi = parentRect.min() + parentRect.size() * upperRightAnchor + upperRightOffset * k;
    Vec2 size = hi - lo;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 UiRect::PivotIn(const Rect& parentRect) const {
    Vec2 k(OffsetScaleX(*this, parentRect), 1);
    Vec2 lo = parentRect.min() + parentRect.size() * lowerLeftAnchor + lowerLeftOffset * k;
    Vec2 hi = parentRect.min() + parentRect.size() * upperRightAnchor + upperRightOffset * k;
    return lo + (hi - lo) * pivot;
}

Rect UiRect::rect() const {
    return ui::LocalRect(object());
}

void UiRect::GetWorldCorners(Vec3 corners[4]) const {
    ui::WorldCorners(object(), corners);
}

Mat4 UiRect::localToWorld() const {
    // Called for the layout it brings about; without it LocalToWorld could read a Transform that
    // lags behind the offsets.
    ui::LocalRect(object());
    return object().transform.LocalToWorld();
}

Vec3 UiRect::worldPivot() const {
    return Vec3(localToWorld() * Vec4(0, 0, 0, 1));
}

Canvas* UiRect::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

bool UiRect::ScreenPointToLocalPoint(const UiRect& rect, Vec2 screenPoint, Vec2& local) {
    return ui::ScreenPointToLocal(rect.object(), screenPoint, local);
}

bool UiRect::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    return ui::ScreenPointToLocal(object(), screenPoint, local) && rect().Contains(local);
}

bool ScreenPointToLocalPoint(const UiRect& rect, Vec2 screenPoint, Vec2& local) {
    return UiRect::ScreenPointToLocalPoint(rect, screenPoint, local);
}

bool RectangleContainsScreenPoint(const UiRect& rect, Vec2 screenPoint) {
    return rect.ContainsScreenPoint(screenPoint);
}

// [SECTION] Layout

void UiRect::FollowLayout(const Rect& parentRect, bool placedByLayoutGroup) {
    Transform& t = object().transform;
    Vec2 local(t.localPosition().x, t.localPosition().y);
    bool moved = local != cache_.written && !placedByLayoutGroup;
    // Compared before ShiftOffsets changes the offsets, so it tells whether anything besides the
    // Transform changed since the last layout.
    bool inputsSame = cache_.valid && cache_.lowerLeftAnchor == lowerLeftAnchor &&
                      cache_.upperRightAnchor == upperRightAnchor && cache_.pivot == pivot &&
                      cache_.lowerLeftOffset == lowerLeftOffset &&
                      cache_.upperRightOffset == upperRightOffset &&
                      cache_.parentRect == parentRect;
    // The last test matters under a layout group: there a differing position does not count as
    // moved, yet it has to be overwritten.
    if (!moved && inputsSame && local == cache_.written) {
        return;
    }
    Vec2 write;
    if (moved) {
        // The Transform was moved: the rectangle goes with it. Before the first
        // layout the Transform's place is absolute; afterwards its movement counts.
        Vec2 delta = cache_.valid ? local - cache_.written : local - PivotIn(parentRect);
        // The movement is in parent units and the offsets may not be: at a factor of 2, moving 30
        // to the right adds 15. The check avoids dividing by zero for a parent without width.
        if (float k = OffsetScaleX(*this, parentRect); k > 0) {
            delta.x /= k;
        }
        ShiftOffsets(delta);
        // Keep the moved position bit for bit unless the offsets or the parent
        // changed too (recomputing it would round it).
        write = !cache_.valid || inputsSame ? local : PivotIn(parentRect);
    } else {
        write = PivotIn(parentRect);
    }
    t.SetLocalPosition(Vec3(write.x, write.y, t.localPosition().z));
    // Stores the offsets after the shift, so the next layout does not count the same movement
    // twice.
    cache_ = {true,  write,           lowerLeftAnchor,  upperRightAnchor,
              pivot, lowerLeftOffset, upperRightOffset, parentRect};
}

} // namespace ph
