/*
 * Converts between a rectangle stored as anchors, offsets and pivot and the Transform that places
 * it. RectIn and PivotIn derive size and place from the parent's rectangle, and the setters write
 * back to the offsets. FollowLayout keeps both sides in step, using cache_ to tell a moved
 * Transform from changed layout inputs.
 */
#include "platform/RectTransform.h"

#include "platform/Canvas.h"
#include "platform/SceneObject.h"

namespace ph {

// [SECTION] Derived placement

void RectTransform::SetSizeDelta(Vec2 size) {
    // Read before the offsets change. With position 10, size 100 and pivot 0.25 the offsets become
    // -15 and 85, so the pivot stays put.
    Vec2 position = anchoredPosition();
    offsetMin = position - size * pivot;
    offsetMax = position + size * (Vec2(1, 1) - pivot);
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    ShiftOffsets(position - anchoredPosition());
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    SceneObject* parent = object().parent();
    Rect parentRect = parent ? ui::LocalRect(*parent) : Rect{};
    float parentSize = parentRect.size()[i];
    Vec2 delta = sizeDelta();
    // The anchors already span part of the parent: 200 wide with anchors 0.25 and 0.75 gives 100,
    // so a size of 150 needs a delta of 50.
    delta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::ShiftOffsets(Vec2 delta) {
    offsetMin += delta;
    offsetMax += delta;
}

// [SECTION] Geometry

Rect RectTransform::RectIn(const Rect& parentRect) const {
    Vec2 lo = parentRect.min() + parentRect.size() * anchorMin + offsetMin;
    Vec2 hi = parentRect.min() + parentRect.size() * anchorMax + offsetMax;
    Vec2 size = hi - lo;
    // Relative to the pivot, which is the local origin: size 100 by 50 with a centred pivot gives
    // x -50 and y -25.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::PivotIn(const Rect& parentRect) const {
    Vec2 lo = parentRect.min() + parentRect.size() * anchorMin + offsetMin;
    Vec2 hi = parentRect.min() + parentRect.size() * anchorMax + offsetMax;
    return lo + (hi - lo) * pivot;
}

Rect RectTransform::rect() const {
    return ui::LocalRect(object());
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
    ui::WorldCorners(object(), corners);
}

// Order: minimum corner, then maximum y, then the opposite corner, then maximum x.
void RectTransform::GetLocalCorners(Vec3 corners[4]) const {
    Rect r = rect();
    corners[0] = {r.x, r.y, 0};
    corners[1] = {r.x, r.y + r.height, 0};
    corners[2] = {r.x + r.width, r.y + r.height, 0};
    corners[3] = {r.x + r.width, r.y, 0};
}

Mat4 RectTransform::localToWorld() const {
    // The result is unused, so the call matters only for its side effects and must stay ahead of
    // reading the matrix.
    ui::LocalRect(object());
    return object().transform.LocalToWorld();
}

Vec3 RectTransform::worldPivot() const {
    return Vec3(localToWorld() * Vec4(0, 0, 0, 1));
}

void RectTransform::SetWorldPivot(const Vec3& world) {
    SceneObject* parent = object().parent();
    Rect parentRect = parent ? ui::LocalRect(*parent) : Rect{};
    // Settles pending layout changes first, so that the second call sees only the move made by
    // SetPosition and turns it into offsets.
    FollowLayout(parentRect, false);
    object().transform.SetPosition(world);
    FollowLayout(parentRect, false);
}

Canvas* RectTransform::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent()) {
        if (Canvas* c = o->Get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

bool RectTransform::ScreenPointToLocalPoint(const RectTransform& rect, Vec2 screenPoint,
                                            Vec2& local) {
    return ui::ScreenPointToLocal(rect.object(), screenPoint, local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    Vec2 local;
    // local is used only if the conversion succeeded.
    return ui::ScreenPointToLocal(object(), screenPoint, local) && rect().Contains(local);
}

bool ScreenPointToLocalPoint(const RectTransform& rect, Vec2 screenPoint, Vec2& local) {
    return RectTransform::ScreenPointToLocalPoint(rect, screenPoint, local);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint) {
    return rect.ContainsScreenPoint(screenPoint);
}

// [SECTION] Layout

void RectTransform::FollowLayout(const Rect& parentRect, bool placedByLayoutGroup) {
    Transform& t = object().transform;
    Vec2 local(t.localPosition.x, t.localPosition.y);
    // Exact comparison works because written holds the very value stored last time. A move made by
    // a layout group must not alter the offsets.
    bool moved = local != cache_.written && !placedByLayoutGroup;
    bool inputsSame = cache_.valid && cache_.anchorMin == anchorMin &&
                      cache_.anchorMax == anchorMax && cache_.pivot == pivot &&
                      cache_.offsetMin == offsetMin && cache_.offsetMax == offsetMax &&
                      cache_.parentRect == parentRect;
    // The last test matters for a layout group: moved is false then, yet a differing position
    // still has to be rewritten.
    if (!moved && inputsSame && local == cache_.written) {
        return;
    }
    Vec2 write;
    if (moved) {
        // The Transform was moved: the rectangle goes with it. Before the first
        // layout the Transform's place is absolute; afterwards its movement counts.
        Vec2 delta = cache_.valid ? local - cache_.written : local - PivotIn(parentRect);
        ShiftOffsets(delta);
        // Keep the moved position bit for bit unless the offsets or the parent
        // changed too (recomputing it would round it).
        write = !cache_.valid || inputsSame ? local : PivotIn(parentRect);
    } else {
        write = PivotIn(parentRect);
    }
    t.localPosition.x = write.x;
    t.localPosition.y = write.y;
    // Saved after ShiftOffsets, so the same move is not counted again next time.
    cache_ = {true, write, anchorMin, anchorMax, pivot, offsetMin, offsetMax, parentRect};
}

} // namespace ph
