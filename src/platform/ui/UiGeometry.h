#pragma once
// Rectangles of the user interface and the layout pass that places them.
//
// A UI object is an object under a canvas. Its rectangle is given by its
// UiRect inside the rectangle of its parent; an object without one
// takes its parent's rectangle unchanged. A root overlay canvas spans the
// screen: 1080 canvas units wide, world space = screen pixels (origin
// lower-left, y up). The Transform of a UI object follows its rectangle: its
// localPosition x and y are the pivot's place in the parent's local space, its
// localRotation and localScale turn and scale the rectangle about the pivot.
//
// Layout is computed when asked (each geometry query lays out the object and
// its ancestors) and once per frame for the whole scene by UiPointerEvents::Process,
// so Transform::position() of a UI object is at most one frame old; use
// UiRect::GetWorldCorners / worldPivot() for a fresh value.

#include "platform/base/Math.h"

#include <vector>

namespace ph {

class Engine;
class UiVisual;
class SceneObject;

// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Lower and left edges are inside, upper and right edges outside, so two
    // rectangles sharing an edge never both hold a point.
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;

    static Rect FromMinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    // The overlap of two rectangles (empty, zero-sized, when they do not meet).
    Rect Intersect(const Rect& other) const;
};

// One graphic to draw. CollectGraphics returns them back to front.
struct UiDrawItem {
    UiVisual* graphic = nullptr;
    Rect rect;               // the graphic's rectangle in its object's local space (canvas units)
    Mat4 localToWorld{1.0f}; // its object's local space to world space
    Vec3 corners[4]{};       // world: lower-left, upper-left, upper-right, lower-right
    bool clipped = false;    // draw only inside clipRect (inside a scroll view's viewport)
    Rect clipRect;           // world units (screen pixels for an overlay canvas)
    int sortingOrder = 0;    // of the canvas that draws it
    bool worldSpace = false; // on a world-space canvas: drawn with the 3D camera, never hit-tested
};

// Every graphic of the scene's enabled canvases, back to front, with its
// geometry, after laying out the whole scene. Order: canvases by sortingOrder
// (ties in hierarchy order; a nested canvas is drawn apart with its own
// sortingOrder, after its parent canvas when the orders are equal); within a
// canvas, hierarchy order: a parent before its children, earlier siblings
// before later ones. Inactive objects, disabled graphics and disabled canvases
// (with their subtrees) are left out; the renderer multiplies by
// UiVisual::drawColor().
std::vector<UiDrawItem> CollectGraphics(Engine& engine);
// The same into `out` (cleared first). Its capacity is kept, and the walk reuses
// buffers of its own, so a caller that keeps `out` from frame to frame makes no
// allocation once the scene has settled.
void CollectGraphics(Engine& engine, std::vector<UiDrawItem>& out);

namespace ui {

// The UI rectangle of `object` in its own local space (relative to its pivot),
// after laying out the object and its ancestors.
Rect LocalRect(const SceneObject& object);
// The object's local-to-world matrix, after laying out the object and its ancestors.
Mat4 LocalToWorld(const SceneObject& object);
// World corners of the object's rectangle: lower-left, upper-left, upper-right, lower-right.
void WorldCorners(const SceneObject& object, Vec3 corners[4]);
// Where the line through a screen point, perpendicular to the screen, meets the
// object's rectangle plane, in the object's local space. False when the plane
// is seen edge-on.
bool ScreenPointToLocal(const SceneObject& object, Vec2 screenPoint, Vec2& local);

} // namespace ui

} // namespace ph
