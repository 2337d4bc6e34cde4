#pragma once
// Pointer events of the user interface: a frame pass (AddEnginePasses adds it,
// after UiFades), run once per frame right after input and before any
// behaviour step:
//  1. the whole scene is laid out (UiGeometry.h), so objects added during the
//     last frame are placed before they are hit;
//  2. each touch (Input::touches) and the mouse (pointer id kMousePointerId)
//     is tested against the graphics, topmost first (see CollectGraphics for
//     the order; hits skip catchesPointer = false, disabled graphics, graphics
//     outside a scroll viewport's clip, graphics whose UiHitFilter refuses,
//     and world-space canvases):
//     - a press on a graphic whose object, or nearest ancestor with a Button,
//       has an enabled and interactable Button takes that button; the button
//       shows Button::pressedVisual while the pointer stays down over it;
//     - release over the same button clicks it (Button::Click); release
//       elsewhere, a cancelled touch, or a drag that starts scrolling does not;
//     - a press on a Slider (or inside one) sets its value and dragging moves
//       it; a move beyond kDragThreshold pixels over a ScrollView scrolls it
//       (one pointer per scroll view) and cancels the press;
//  3. scroll views that are not dragged glide on (inertia).
// Behaviours then read IsPointerOverUI for the same frame's touches.
//
// Clicks run inside the pass; what a click handler throws is logged (button
// and object named) and the other pointers go on.

#include "platform/base/Math.h"
#include "platform/core/FramePass.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiGeometry.h"

#include <map>
#include <vector>

namespace ph {

class Button;
class Engine;
class UiVisual;
class SceneObject;
class ScrollView;

class UiPointerEvents : public FramePass {
public:
    // The pass of this engine; throws std::logic_error when it was never added.
    static UiPointerEvents& Of(const Engine& engine);

    static constexpr int kMousePointerId = -1;
    static constexpr float kDragThreshold = 10; // pixels before a press becomes a scroll

    // Runs once per frame, right after Input::BeginFrame.
    void Run(Engine& engine) override;
    const char* PassName() const override { return "user interface pointer events"; }
    // A pointer is held or a scroll view glides.
    bool Busy(const Engine& engine) const override;
    // Whether the touch with this finger id (this frame's touches) is over a UI
    // element that catches pointers. kMousePointerId asks about the mouse.
    bool IsPointerOverUI(int fingerId) const;
    // The same for the mouse pointer (hovering counts).
    bool IsMouseOverUI() const;
    // Pointer-catching visuals under a screen point that accept it, front first.
    std::vector<UiVisual*> HitAll(Engine& engine, Vec2 screenPoint) const;
    // The topmost of them, or null.
    UiVisual* HitTop(Engine& engine, Vec2 screenPoint) const;
    // What the renderer draws, back to front (same as CollectGraphics).
    std::vector<UiDrawItem> DrawList(Engine& engine) const;

private:
    enum class DragKind { None, PendingScroll, Scrolling, Sliding };
    struct Pointer {
        Vec2 pressPosition{0, 0};
        Vec2 lastPosition{0, 0};
        ObjectRef button;     // object whose Button took the press; none once cancelled
        ObjectRef dragTarget; // object of the ScrollView or Slider under the press
        DragKind drag = DragKind::None;
    };
    struct HitCandidate {
        UiVisual* graphic;
        bool clipped;
        Rect clipRect;
    };

    void RefreshHits(Engine& engine);
    UiVisual* TopHit(Vec2 screenPoint) const;
    void Press(Engine& engine, int id, Vec2 position);
    void Move(Engine& engine, int id, Vec2 position);
    void Release(Engine& engine, int id, Vec2 position, bool mayClick);
    void UpdatePressedVisuals();

    std::vector<HitCandidate> hits_; // front first, refreshed after clicks
    std::map<int, Pointer> pointers_;
    std::vector<int> fingersOverUI_;
    std::vector<ObjectRef> visualButtons_; // buttons shown pressed last frame
    // Kept from frame to frame for their capacity.
    std::vector<UiDrawItem> items_;
    std::vector<ScrollView*> scrolls_;
    std::vector<int> seen_;
    std::vector<int> gone_;
    bool mouseOverUI_ = false;
    bool mouseWasDown_ = false;
    float frameSeconds_ = 0; // real seconds of the frame being processed
};

} // namespace ph
