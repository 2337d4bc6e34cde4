#pragma once
// Lays the active children of its object out in a grid of equal cells, in
// sibling order, row by row from the start corner. Each placed child gets
// anchors at the group's upper-left corner and the rectangle of its cell
// (size = cellSize); its own pivot, scale and rotation stay. Children without
// a UiRect and inactive children take no cell. The group does not
// resize its own rectangle, unless fitHeightToRows: then its height is that
// of its rows (padding included), its top edge staying where it is, so that a
// flexible grid in a scrolling view scrolls as far as its rows go whatever
// number of columns the width gives. With `centred` the columns are centred
// in the width the padding leaves.
//
// Placement happens whenever the geometry of a child is asked and in the
// layout pass of every frame, so a child added during a frame is placed
// before it is drawn or hit.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/ui/UiGeometry.h"

namespace ph {

class UiRect;

struct RectPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Padding: {"left": 10, "right": 10, "top": 5, "bottom": 5} (missing keys are 0)
// or [left, right, top, bottom].
template <> struct FieldCodec<RectPadding> {
    static void Parse(const nlohmann::json& v, RectPadding& out, LoadContext& ctx);
    static void Remap(RectPadding&, const IdMap&) {}
};

class GridLayout : public Component {
    PH_COMPONENT(GridLayout)
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Constraint { Flexible, FixedColumnCount };

    Vec2 cellSize{100, 100};                      // = (100, 100)
    Vec2 spacing{0, 0};                           // = (0, 0), between columns (x) and rows (y)
    RectPadding padding;                          // = 0 all round
    Corner startCorner = Corner::UpperLeft;       // = UpperLeft; the first child's cell
    Constraint constraint = Constraint::Flexible; // = Flexible: as many columns as fit
    int constraintCount = 2;                      // = 2, columns of FixedColumnCount
    bool fitHeightToRows = false;                 // = false
    bool centred = false;                         // = false: the columns start at the left

    // Rows for the group's own rectangle.
    int RowCount(const Rect& own) const;
    // With fitHeightToRows, sets the lower offset of the group's own rectangle
    // so that it is as high as its rows in `parentRect`.
    void FitHeight(UiRect& own, const Rect& parentRect) const;

    // Columns for the group's own rectangle.
    int ColumnCount(const Rect& own) const;
    // The cell of the index-th placed child, in the group's local space.
    Rect CellRect(int index, const Rect& own) const;
    // Which cell a child takes: its place among the active children that have
    // a UiRect, or -1.
    int IndexOf(const SceneObject& child) const;
    // Places a direct child in its cell given the group's rectangle; false
    // when the child takes no cell.
    bool Place(UiRect& child, const Rect& own) const;
    // Places every child now.
    void Apply() const;

private:
    int PlacedChildCount() const;
};

} // namespace ph
