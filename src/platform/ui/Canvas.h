#pragma once
// A canvas: the root of a tree of user-interface objects.
//
// A screen-space overlay canvas (the default) covers the screen: it is
// kReferenceWidth = 1080 canvas units wide, scaled to the screen width (scale
// factor = screen width in pixels / 1080), and as many units high as the
// screen's aspect gives (1080 × height / width). Its world space is screen
// pixels, origin lower-left, y up; the canvas sets its own Transform to
// achieve that (its pivot at the screen's centre, uniform scale), so an overlay
// canvas belongs at the top level or under objects at rest.
//
// A world-space canvas leaves its Transform alone; its rectangle is its own
// UiRect's. Its graphics are drawn with the 3D camera and never caught
// by pointers; with faceCamera they turn towards the camera (a billboard).
//
// A canvas under another canvas is drawn apart with its own sortingOrder
// (higher on top); otherwise it changes nothing. A disabled canvas hides its
// whole subtree (the rectangles keep their geometry).

#include "platform/core/Component.h"
#include "platform/ui/UiGeometry.h"

namespace ph {

class Canvas : public Component {
    PH_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    static constexpr float kReferenceWidth = 1080;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay; // = ScreenSpaceOverlay
    int sortingOrder = 0; // = 0; draw and hit order between canvases, higher on top
    // World space only: drawn turned towards the camera about the canvas's own
    // position, so it reads from every angle; its Transform is not changed. = false
    bool faceCamera = false;

    // The outermost canvas above this one (or this one).
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit of the root overlay canvas; 1 in world space.
    float scaleFactor() const;
    // Size in canvas units: (1080, 1080 × screen height / screen width) for an overlay.
    Vec2 size() const;
    // A root overlay canvas's rectangle in its local space, centred on its pivot.
    Rect rect() const;
    // Sets the Transform of a root overlay canvas so that its local space maps
    // to screen pixels (the layout pass calls it).
    void PlaceOnScreen();
};

} // namespace ph
