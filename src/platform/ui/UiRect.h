#pragma once
// The rectangle of a user-interface object, placed inside its parent's
// rectangle (a UiRect's or a canvas's) by two anchors and two offsets.
//
// The anchors are fractions of the parent's rectangle; the lower-left corner
// of this rectangle is lowerLeftOffset away from the point lowerLeftAnchor, the upper-right
// corner upperRightOffset away from upperRightAnchor, both in the parent's units (canvas
// units under an unscaled parent). Sliding a panel one screen width to the
// right is adding (1080, 0) to both offsets: Slide(Canvas::kReferenceWidth).
//
// The object's Transform follows the rectangle (see UiGeometry.h): localPosition
// x, y = the pivot in the parent's local space, localScale and localRotation
// scale and turn the rectangle about its pivot. Moving the Transform instead
// (Transform::SetPosition, Translate, reparenting with keepWorldPlacement)
// moves the rectangle: both offsets shift by the movement at the next layout.
// A rectangle whose parent carries a GridLayout is placed by the grid.

#include "platform/base/Math.h"
#include "platform/core/Component.h"
#include "platform/ui/UiGeometry.h"

namespace ph {

class Canvas;

class UiRect : public Component {
    PH_COMPONENT(UiRect)
public:
    Vec2 lowerLeftAnchor{0.5f, 0.5f};  // = (0.5, 0.5), fraction of the parent's rectangle
    Vec2 upperRightAnchor{0.5f, 0.5f}; // = (0.5, 0.5)
    Vec2 pivot{0.5f, 0.5f};            // = (0.5, 0.5), fraction of the own rectangle: local origin,
                                       //   centre of scale and rotation
    Vec2 lowerLeftOffset{0, 0};        // = (0, 0), lower-left corner relative to lowerLeftAnchor
    Vec2 upperRightOffset{0, 0};       // = (0, 0), upper-right corner relative to upperRightAnchor
    // = false. The x offsets count 1080 (a screen's width on a portrait
    // canvas) as the parent's width: a panel parked or slid by ±1080 stays
    // one whole parent width aside on a wider canvas (landscape) too. The
    // offsets themselves keep the values set.
    bool slidesByParentWidth = false;

    // Moves both offsets by (dx, 0), wherever the rectangle is.
    void Slide(float dx) {
        lowerLeftOffset.x += dx;
        upperRightOffset.x += dx;
    }

    // [SECTION] Derived placement (the usual alternative to the offsets)
    Vec2 sizeBeyondAnchors() const { return upperRightOffset - lowerLeftOffset; }
    // The pivot relative to the point the anchors give for the pivot.
    Vec2 pivotFromAnchors() const { return lowerLeftOffset + sizeBeyondAnchors() * pivot; }
    // Adds `delta` to both offsets.
    void ShiftOffsets(Vec2 delta);

    // [SECTION] Geometry (each query lays out this object and its ancestors first)
    // The rectangle in its own local space, relative to the pivot.
    Rect rect() const;
    // The same for a given parent rectangle (pure arithmetic, no layout).
    Rect RectIn(const Rect& parentRect) const;
    // The pivot's place in the parent's local space for a given parent rectangle.
    Vec2 PivotIn(const Rect& parentRect) const;
    // World corners: lower-left, upper-left, upper-right, lower-right (screen
    // pixels under an overlay canvas).
    void GetWorldCorners(Vec3 corners[4]) const;
    Mat4 localToWorld() const;
    Vec3 worldPivot() const;
    // The canvas the rectangle belongs to (the nearest above it or on it).
    Canvas* canvas() const;

    // A screen point in this rectangle's local space (see ui::ScreenPointToLocal).
    static bool ScreenPointToLocalPoint(const UiRect& rect, Vec2 screenPoint, Vec2& local);
    // Whether the screen point falls inside the rectangle (scale and rotation included).
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // [SECTION] Layout (used by the layout pass)
    // Writes the placement into the object's Transform for this parent
    // rectangle, first taking a movement of the Transform since the last
    // layout into the offsets (unless a layout group places the rectangle).
    void FollowLayout(const Rect& parentRect, bool placedByLayoutGroup);

private:
    // What the last layout wrote, to tell a moved Transform from changed
    // offsets and to leave an unchanged placement untouched.
    struct LayoutCache {
        bool valid = false;
        Vec2 written{0, 0}; // localPosition x, y written (before the first layout: (0, 0))
        Vec2 lowerLeftAnchor{0, 0}, upperRightAnchor{0, 0}, pivot{0, 0}, lowerLeftOffset{0, 0},
            upperRightOffset{0, 0};
        Rect parentRect;
    };
    LayoutCache cache_;
};

// Free forms of the two screen-point tests.
bool ScreenPointToLocalPoint(const UiRect& rect, Vec2 screenPoint, Vec2& local);
bool RectangleContainsScreenPoint(const UiRect& rect, Vec2 screenPoint);

} // namespace ph
