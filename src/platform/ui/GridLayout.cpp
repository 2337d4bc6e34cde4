/*
 * Reads padding from screen data and computes the grid's cells. Place asks IndexOf for a child's
 * number, has CellRect turn it into a rectangle and writes that into the child's anchors and
 * offsets. Columns, rows and child counts are worked out anew on each call, so added, removed or
 * deactivated children shift the others without any bookkeeping.
 */
#include "platform/ui/GridLayout.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace ph {

// [SECTION] Screen data

void FieldCodec<RectPadding>::Parse(const nlohmann::json& v, RectPadding& out, LoadContext& ctx) {
    if (v.is_array()) {
        if (v.size() != 4) {
            ctx.Fail("expected [left, right, top, bottom]");
        }
        out = {detail::ReadFloat(v[0], ctx), detail::ReadFloat(v[1], ctx),
               detail::ReadFloat(v[2], ctx), detail::ReadFloat(v[3], ctx)};
        return;
    }
    if (!v.is_object()) {
        ctx.Fail(
            "expected {\"left\", \"right\", \"top\", \"bottom\"} or [left, right, top, bottom]");
    }
    // Reset first, so that sides missing from the object are 0 instead of keeping an earlier
    // value.
    out = RectPadding{};
    for (auto& [key, value] : v.items()) {
        float* target = key == "left"     ? &out.left
                        : key == "right"  ? &out.right
                        : key == "top"    ? &out.top
                        : key == "bottom" ? &out.bottom
                                          : nullptr;
        if (!target) {
            ctx.Fail("unknown padding side '" + key + "'");
        }
        *target = detail::ReadFloat(value, ctx);
    }
}

// [SECTION] Cells

int GridLayout::ColumnCount(const Rect& own) const {
    if (constraint == Constraint::FixedColumnCount) {
        return std::max(constraintCount, 1);
    }
    // n columns need n cells but only n - 1 gaps; one extra gap in the room makes this a plain
    // division. Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small term
    // added below keeps a rounding error from losing a column that just fits.
    float room = own.width - padding.left - padding.right + spacing.x;
    float step = cellSize.x + spacing.x;
    if (step <= 0) {
        return 1;
    }
    return std::max(1, static_cast<int>(std::floor(room / step + 1e-4f)));
}

int GridLayout::PlacedChildCount() const {
    int n = 0;
    for (SceneObject* child : object().children()) {
        if (child->activated() && child->Get<UiRect>()) {
            ++n;
        }
    }
    return n;
}

int GridLayout::RowCount(const Rect& own) const {
    int columns = ColumnCount(own);
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows. No children give 0 rows.
    return (PlacedChildCount() + columns - 1) / columns;
}

void GridLayout::FitHeight(UiRect& own, const Rect& parentRect) const {
    if (!fitHeightToRows) {
        return;
    }
    int rows = RowCount(own.RectIn(parentRect));
    float height = padding.top + padding.bottom + rows * cellSize.y +
                   static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    float anchored = parentRect.height * (own.upperRightAnchor.y - own.lowerLeftAnchor.y);
    // Solves height = anchored + upper offset - lower offset for the lower one; the upper offset
    // is untouched, so the top edge stays. With both anchors at the parent's top, upper offset 0
    // and height 320, the lower offset becomes -320.
    float lower = anchored + own.upperRightOffset.y - height;
    if (own.lowerLeftOffset.y != lower) {
        own.lowerLeftOffset.y = lower;
    }
}

Rect GridLayout::CellRect(int index, const Rect& own) const {
    int columns = ColumnCount(own);
    int column = index % columns;
    int row = index / columns;
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    if (fromRight) {
        // Mirrors within the columns in use, not all that fit: 2 children in 4 columns take
        // columns 1 and 0, so they stay next to the left padding.
        int used = std::min(columns, std::max(PlacedChildCount(), 1));
        column = used - 1 - column;
    }
    if (fromBottom) {
        // With 7 children in 3 columns, index 0 moves from row 0 to row 2, the lowest. Counting at
        // least one child keeps the row from going negative in an empty grid.
        int rows = (std::max(PlacedChildCount(), 1) + columns - 1) / columns;
        row = rows - 1 - row;
    }
    float left = own.x + padding.left + column * (cellSize.x + spacing.x);
    if (centred) {
        float room = own.width - padding.left - padding.right;
        float used = columns * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
        // Centres the full set of columns, even if children fill only some of them. Columns wider
        // than the room start at the left padding instead of sticking out on both sides.
        left += std::max(0.0f, (room - used) * 0.5f);
    }
    // y points up, so later rows are subtracted from the top edge.
    float top = own.y + own.height - padding.top - row * (cellSize.y + spacing.y);
    return {left, top - cellSize.y, cellSize.x, cellSize.y};
}

// Counts the placed siblings before the child. An object that is not a direct child gives -1, as
// does one that takes no cell.
int GridLayout::IndexOf(const SceneObject& child) const {
    int index = 0;
    for (SceneObject* c : object().children()) {
        bool placed = c->activated() && c->Get<UiRect>();
        if (c == &child) {
            return placed ? index : -1;
        }
        index += placed ? 1 : 0;
    }
    return -1;
}

// [SECTION] Placing the children

bool GridLayout::Place(UiRect& child, const Rect& own) const {
    int index = IndexOf(child.object());
    if (index < 0) {
        return false;
    }
    Rect cell = CellRect(index, own);
    // Anchors at the group's upper-left corner; offsets from there.
    Vec2 anchor(own.x, own.y + own.height);
    // Both anchors share one point, so the offsets alone set the child's size.
    child.lowerLeftAnchor = Vec2(0, 1);
    child.upperRightAnchor = Vec2(0, 1);
    child.lowerLeftOffset = cell.min() - anchor;
    child.upperRightOffset = cell.max() - anchor;
    return true;
}

void GridLayout::Apply() const {
    Rect own = ui::LocalRect(object());
    for (SceneObject* child : object().children()) {
        if (auto* r = child->Get<UiRect>()) {
            Place(*r, own);
        }
    }
}

} // namespace ph
