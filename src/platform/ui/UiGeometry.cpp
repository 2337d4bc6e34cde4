/*
 * Lays out user-interface rectangles from the ancestors down, answers geometry queries and builds
 * the draw list. Both routes go through LayoutNode, which places one object inside its parent's
 * rectangle: a query reaches it through Resolve for a single chain of ancestors, CollectGraphics
 * through a Walk from the scene's roots. The Walk's constructor does the layout and gathers the
 * graphics in one group per canvas; BackToFront then sorts the groups and joins them. Layout also
 * updates the objects' transforms, so matrices are read only after it.
 */
#include "platform/ui/UiGeometry.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiVisual.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ph {

// Raising hi to at least lo gives a zero size instead of a negative one. For x spans 0 to 4 and 6
// to 9, lo is 6 and hi goes from 4 up to 6, so the width is 0.
Rect Rect::Intersect(const Rect& other) const {
    Vec2 lo = glm::max(min(), other.min());
    Vec2 hi = glm::max(glm::min(max(), other.max()), lo);
    return FromMinMax(lo, hi);
}

namespace ui {

namespace {

// The default value stands for the place above a root: an empty rectangle under no canvas.
struct Placed {
    Rect rect;                // the object's rectangle in its local space
    bool underCanvas = false; // the object is a canvas or lies under one
};

// Lays out one object inside its parent's rectangle and returns its own.
Placed LayoutNode(const SceneObject& o, const Placed& parent) {
    // Only an overlay canvas with no canvas above it takes the screen; a nested one is laid out by
    // its UiRect like any other child.
    Canvas* canvas = o.Get<Canvas>();
    if (canvas && !parent.underCanvas &&
        canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
        canvas->PlaceOnScreen();
        return {canvas->rect(), true};
    }
    bool under = parent.underCanvas || canvas != nullptr;
    UiRect* rt = o.Get<UiRect>();
    if (!rt) {
        return {parent.rect, under}; // no rectangle of its own: the parent's
    }
    // Remembers whether the parent's grid placed this object, which FollowLayout is told below.
    bool placed = false;
    if (SceneObject* p = o.parent()) {
        if (auto* grid = p->Get<GridLayout>(); grid && grid->enabled) {
            placed = grid->Place(*rt, parent.rect);
        }
    }
    // The object's own grid comes before FollowLayout and RectIn, so both work with the height it
    // has fitted.
    if (auto* grid = o.Get<GridLayout>(); grid && grid->enabled) {
        grid->FitHeight(*rt, parent.rect);
    }
    rt->FollowLayout(parent.rect, placed);
    return {rt->RectIn(parent.rect), under};
}

// Lays out the object's ancestors from the top, then the object.
Placed Resolve(const SceneObject& o) {
    Placed parent;
    if (const SceneObject* p = o.parent()) {
        parent = Resolve(*p);
    }
    return LayoutNode(o, parent);
}

// The rectangle lies in the local plane z = 0; w = 1 lets the matrix's translation apply.
void CornersOf(const Rect& r, const Mat4& toWorld, Vec3 corners[4]) {
    corners[0] = Vec3(toWorld * Vec4(r.x, r.y, 0, 1));
    corners[1] = Vec3(toWorld * Vec4(r.x, r.y + r.height, 0, 1));
    corners[2] = Vec3(toWorld * Vec4(r.x + r.width, r.y + r.height, 0, 1));
    corners[3] = Vec3(toWorld * Vec4(r.x + r.width, r.y, 0, 1));
}

// [SECTION] The scene walk of the layout pass and the draw list

struct Group {
    int order;
    bool worldSpace;
    std::vector<UiDrawItem> items;
};

// What a walk collects; kept from walk to walk (per thread) so that the walk of
// every frame reuses the capacity of the last.
struct WalkBuffers {
    std::vector<ScrollView*> scrolls;
    std::vector<Slider*> sliders;
    std::vector<Canvas*> canvases;
    // Ids of the objects that clip their children, one for each enabled scroll view.
    std::vector<std::uint64_t> viewports; // sorted
    std::vector<std::uint64_t> uiPaths;   // canvases and their ancestors, sorted
    // Groups past groupCount are left from earlier walks and kept for the capacity of their item
    // lists.
    std::vector<Group> groups;            // the first groupCount are this walk's
    std::size_t groupCount = 0;
    std::vector<std::size_t> order; // of the groups, back to front
    bool busy = false;
};

// The list must have been through SortUnique, as a binary search needs it in order.
bool Holds(const std::vector<std::uint64_t>& sorted, std::uint64_t id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// std::unique drops only equal neighbours, hence the sort first. Canvases that share ancestors
// produce such duplicates.
void SortUnique(std::vector<std::uint64_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

class Walk {
public:
    Walk(Engine& engine, WalkBuffers& buffers) : b_(buffers) {
        b_.viewports.clear();
        b_.uiPaths.clear();
        // Resetting the count, not clearing the groups, is what keeps their memory.
        b_.groupCount = 0;
        engine.FindComponents(b_.scrolls);
        for (ScrollView* scroll : b_.scrolls) {
            if (scroll->enabled) {
                b_.viewports.push_back(scroll->viewportObject()->id());
            }
        }
        SortUnique(b_.viewports);
        engine.FindComponents(b_.sliders);
        for (Slider* slider : b_.sliders) {
            // Must come before the visits: it moves the anchors of fills and handles, which the
            // layout then reads.
            slider->UpdateVisuals();
        }
        engine.FindComponents(b_.canvases);
        for (Canvas* canvas : b_.canvases) {
            // Subtrees without a canvas (the 3D models) are not walked.
            for (SceneObject* at = &canvas->object(); at; at = at->parent()) {
                b_.uiPaths.push_back(at->id());
            }
        }
        SortUnique(b_.uiPaths);
        for (SceneObject* root : engine.roots()) {
            // Each root starts with no rectangle, the identity matrix, no canvas (group -1) and no
            // clipping.
            Visit(*root, Placed{}, Mat4(1.0f), -1, false, Rect{});
        }
    }

    void BackToFront(std::vector<UiDrawItem>& all) {
        // By sorting order, ties in hierarchy order (the order of the groups).
        b_.order.clear();
        for (std::size_t i = 0; i < b_.groupCount; ++i) {
            b_.order.push_back(i);
        }
        // Comparing indices on a tie keeps hierarchy order, which std::sort alone does not
        // promise. Sorting orders 5, 0, 5 gives the indices 1, 0, 2.
        std::sort(b_.order.begin(), b_.order.end(), [this](std::size_t a, std::size_t b) {
            int oa = b_.groups[a].order;
            int ob = b_.groups[b].order;
            return oa != ob ? oa < ob : a < b;
        });
        all.clear();
        for (std::size_t i : b_.order) {
            const Group& g = b_.groups[i];
            all.insert(all.end(), g.items.begin(), g.items.end());
        }
    }

private:
    // The reference holds only until the next call, which may grow the vector and move the groups;
    // Visit therefore hands its children an index.
    Group& NewGroup(int order, bool worldSpace) {
        if (b_.groupCount == b_.groups.size()) {
            b_.groups.push_back({});
        }
        Group& g = b_.groups[b_.groupCount++];
        g.order = order;
        g.worldSpace = worldSpace;
        g.items.clear();
        return g;
    }

    // Group, clipped and clip are passed by value, so a canvas or viewport affects its own subtree
    // and not its siblings.
    void Visit(SceneObject& o, const Placed& parent, const Mat4& parentWorld, int group,
               bool clipped, Rect clip) {
        // The path test applies only while no canvas has been met; under a canvas every active
        // object is visited.
        if (!o.activated() || o.pendingDestroy() || (group < 0 && !Holds(b_.uiPaths, o.id()))) {
            return;
        }
        // Layout comes before LocalMatrix because it moves the transform to fit the rectangle.
        Placed self = LayoutNode(o, parent);
        Mat4 world = parentWorld * o.transform.LocalMatrix();
        if (Canvas* canvas = o.Get<Canvas>()) {
            if (!canvas->enabled) {
                // Leaves out the whole subtree, nested canvases included.
                return;
            }
            // The root canvas decides the space, so a nested canvas follows it whatever its own
            // mode.
            bool worldSpace = canvas->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace;
            NewGroup(canvas->sortingOrder, worldSpace);
            group = static_cast<int>(b_.groupCount) - 1;
        }
        if (group >= 0) {
            Group& g = b_.groups[static_cast<std::size_t>(group)];
            for (auto& c : o.components()) {
                auto* visual = dynamic_cast<UiVisual*>(c.get());
                if (!visual || !visual->enabled) {
                    continue;
                }
                UiDrawItem item;
                item.graphic = visual;
                item.rect = self.rect;
                item.localToWorld = world;
                CornersOf(self.rect, world, item.corners);
                // The clip rectangle covers world x and y only, and graphics on world-space
                // canvases are not clipped by it.
                item.clipped = clipped && !g.worldSpace;
                item.clipRect = clip;
                item.sortingOrder = g.order;
                item.worldSpace = g.worldSpace;
                g.items.push_back(item);
            }
        }
        // Done after the object's own graphics are collected, so a viewport clips its descendants
        // but not itself.
        if (group >= 0 && Holds(b_.viewports, o.id())) {
            Vec3 corners[4];
            CornersOf(self.rect, world, corners);
            float inf = std::numeric_limits<float>::infinity();
            // Starting from inverted infinities, the first corner sets both bounds. A turned
            // viewport clips to its bounding box: a 10 x 10 square at 45 degrees gives one about
            // 14.1 wide.
            Vec2 lo(inf), hi(-inf);
            for (const Vec3& p : corners) {
                lo = glm::min(lo, Vec2(p));
                hi = glm::max(hi, Vec2(p));
            }
            Rect box = Rect::FromMinMax(lo, hi);
            // Inside another viewport only the area common to both stays visible.
            clip = clipped ? clip.Intersect(box) : box;
            clipped = true;
        }
        for (SceneObject* child : o.children()) {
            Visit(*child, self, world, group, clipped, clip);
        }
    }

    WalkBuffers& b_;
};

// Runs `run` with the buffers of this thread, or with fresh ones when a walk is
// already using them (a layout step that asks for the draw list).
template <class F> void WithBuffers(F&& run) {
    thread_local WalkBuffers shared;
    if (shared.busy) {
        WalkBuffers fresh;
        run(fresh);
        return;
    }
    shared.busy = true;
    // The destructor clears the flag even when `run` throws; otherwise this thread would use fresh
    // buffers from then on.
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{shared.busy};
    run(shared);
}

} // namespace

Rect LocalRect(const SceneObject& object) {
    return Resolve(object).rect;
}

Mat4 LocalToWorld(const SceneObject& object) {
    // Called for its effect on the transforms of the object and its ancestors; the rectangle is
    // not needed.
    Resolve(object);
    return object.transform.LocalToWorld();
}

void WorldCorners(const SceneObject& object, Vec3 corners[4]) {
    Rect r = Resolve(object).rect;
    CornersOf(r, object.transform.LocalToWorld(), corners);
}

bool ScreenPointToLocal(const SceneObject& object, Vec2 screenPoint, Vec2& local) {
    Mat4 toWorld = LocalToWorld(object);
    // A matrix with a zero scale has no inverse.
    if (std::abs(glm::determinant(toWorld)) < 1e-20f) {
        return false; // scaled to nothing
    }
    Mat4 toLocal = glm::inverse(toWorld);
    // The point has w = 1 and the direction w = 0, so translation moves only the point.
    Vec4 origin = toLocal * Vec4(screenPoint, 0, 1);
    Vec4 direction = toLocal * Vec4(0, 0, 1, 0);
    // Measured against the direction's length, so the object's scale does not sway the test.
    if (std::abs(direction.z) < 1e-6f * glm::length(Vec3(direction))) {
        return false; // seen edge-on
    }
    // Solves origin.z + t * direction.z = 0: with 6 and -2, t is 3.
    float t = -origin.z / direction.z;
    local = Vec2(origin) + t * Vec2(direction);
    return true;
}

} // namespace ui

std::vector<UiDrawItem> CollectGraphics(Engine& engine) {
    std::vector<UiDrawItem> all;
    CollectGraphics(engine, all);
    return all;
}

void CollectGraphics(Engine& engine, std::vector<UiDrawItem>& out) {
    ui::WithBuffers([&engine, &out](ui::WalkBuffers& buffers) {
        // Constructing the walk lays out the whole scene. The items are then copied to `out`,
        // which stays valid when the next walk reuses the buffers.
        ui::Walk walk(engine, buffers);
        walk.BackToFront(out);
    });
}

} // namespace ph
