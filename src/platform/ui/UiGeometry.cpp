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
#include <unordered_set>

namespace ph {

Rect Rect::Intersect(const Rect& other) const {
    Vec2 lo = glm::max(min(), other.min());
    Vec2 hi = glm::max(glm::min(max(), other.max()), lo);
    return FromMinMax(lo, hi);
}

namespace ui {

namespace {

struct Placed {
    Rect rect;                // the object's rectangle in its local space
    bool underCanvas = false; // the object is a canvas or lies under one
};

// Lays out one object inside its parent's rectangle and returns its own.
Placed LayoutNode(const SceneObject& o, const Placed& parent) {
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
    bool placed = false;
    if (SceneObject* p = o.parent()) {
        if (auto* grid = p->Get<GridLayout>(); grid && grid->enabled) {
            placed = grid->Place(*rt, parent.rect);
        }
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

void CornersOf(const Rect& r, const Mat4& toWorld, Vec3 corners[4]) {
    corners[0] = Vec3(toWorld * Vec4(r.x, r.y, 0, 1));
    corners[1] = Vec3(toWorld * Vec4(r.x, r.y + r.height, 0, 1));
    corners[2] = Vec3(toWorld * Vec4(r.x + r.width, r.y + r.height, 0, 1));
    corners[3] = Vec3(toWorld * Vec4(r.x + r.width, r.y, 0, 1));
}

// [SECTION] The scene walk of the layout pass and the draw list

class Walk {
public:
    Walk(Engine& engine, bool collect) : collect_(collect) {
        for (ScrollView* scroll : engine.FindComponents<ScrollView>()) {
            if (scroll->enabled) {
                viewports_.insert(scroll->viewportObject()->id());
            }
        }
        for (Slider* slider : engine.FindComponents<Slider>()) {
            slider->UpdateVisuals();
        }
        for (Canvas* canvas : engine.FindComponents<Canvas>()) {
            // Subtrees without a canvas (the 3D models) are not walked.
            for (SceneObject* at = &canvas->object(); at && uiPaths_.insert(at->id()).second;
                 at = at->parent()) {
            }
        }
        for (SceneObject* root : engine.roots()) {
            Visit(*root, Placed{}, Mat4(1.0f), -1, false, Rect{});
        }
    }

    std::vector<UiDrawItem> BackToFront() {
        std::stable_sort(groups_.begin(), groups_.end(),
                         [](const Group& a, const Group& b) { return a.order < b.order; });
        std::vector<UiDrawItem> all;
        for (Group& g : groups_) {
            all.insert(all.end(), g.items.begin(), g.items.end());
        }
        return all;
    }

private:
    struct Group {
        int order;
        bool worldSpace;
        std::vector<UiDrawItem> items;
    };

    void Visit(SceneObject& o, const Placed& parent, const Mat4& parentWorld, int group,
               bool clipped, Rect clip) {
        if (!o.activeSelf() || o.pendingDestroy() || (group < 0 && !uiPaths_.count(o.id()))) {
            return;
        }
        Placed self = LayoutNode(o, parent);
        Mat4 world = parentWorld * o.transform.LocalMatrix();
        if (Canvas* canvas = o.Get<Canvas>()) {
            if (!canvas->enabled) {
                return;
            }
            bool worldSpace = canvas->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace;
            groups_.push_back({canvas->sortingOrder, worldSpace, {}});
            group = static_cast<int>(groups_.size()) - 1;
        }
        if (group >= 0 && collect_) {
            bool worldSpace = groups_[static_cast<std::size_t>(group)].worldSpace;
            for (auto& c : o.components()) {
                auto* g = dynamic_cast<UiVisual*>(c.get());
                if (!g || !g->enabled) {
                    continue;
                }
                UiDrawItem item;
                item.graphic = g;
                item.rect = self.rect;
                item.localToWorld = world;
                CornersOf(self.rect, world, item.corners);
                item.clipped = clipped && !worldSpace;
                item.clipRect = clip;
                item.sortingOrder = groups_[static_cast<std::size_t>(group)].order;
                item.worldSpace = worldSpace;
                groups_[static_cast<std::size_t>(group)].items.push_back(item);
            }
        }
        if (group >= 0 && viewports_.count(o.id())) {
            Vec3 corners[4];
            CornersOf(self.rect, world, corners);
            float inf = std::numeric_limits<float>::infinity();
            Vec2 lo(inf), hi(-inf);
            for (const Vec3& p : corners) {
                lo = glm::min(lo, Vec2(p));
                hi = glm::max(hi, Vec2(p));
            }
            Rect box = Rect::FromMinMax(lo, hi);
            clip = clipped ? clip.Intersect(box) : box;
            clipped = true;
        }
        for (SceneObject* child : o.children()) {
            Visit(*child, self, world, group, clipped, clip);
        }
    }

    bool collect_;
    std::unordered_set<std::uint64_t> viewports_;
    std::unordered_set<std::uint64_t> uiPaths_; // canvases and their ancestors
    std::vector<Group> groups_;                 // in hierarchy order of their canvases
};

} // namespace

void LayoutAll(Engine& engine) {
    Walk walk(engine, false);
}

Rect LocalRect(const SceneObject& object) {
    return Resolve(object).rect;
}

Mat4 LocalToWorld(const SceneObject& object) {
    Resolve(object);
    return object.transform.LocalToWorld();
}

void WorldCorners(const SceneObject& object, Vec3 corners[4]) {
    Rect r = Resolve(object).rect;
    CornersOf(r, object.transform.LocalToWorld(), corners);
}

bool ScreenPointToLocal(const SceneObject& object, Vec2 screenPoint, Vec2& local) {
    Mat4 toWorld = LocalToWorld(object);
    if (std::abs(glm::determinant(toWorld)) < 1e-20f) {
        return false; // scaled to nothing
    }
    Mat4 toLocal = glm::inverse(toWorld);
    Vec4 origin = toLocal * Vec4(screenPoint, 0, 1);
    Vec4 direction = toLocal * Vec4(0, 0, 1, 0);
    if (std::abs(direction.z) < 1e-6f * glm::length(Vec3(direction))) {
        return false; // seen edge-on
    }
    float t = -origin.z / direction.z;
    local = Vec2(origin) + t * Vec2(direction);
    return true;
}

} // namespace ui

std::vector<UiDrawItem> CollectGraphics(Engine& engine) {
    ui::Walk walk(engine, true);
    return walk.BackToFront();
}

} // namespace ph
