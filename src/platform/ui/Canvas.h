#pragma once
// A canvas: the root of a tree of user-interface objects.
//
// A screen-space overlay canvas (the default) covers the screen. On a screen
// of 3:4 or narrower (phones, tablets upright) it is kReferenceWidth = 1080
// canvas units wide, scaled to the screen width (scale factor = screen width
// in pixels / 1080), and as many units high as the screen's aspect gives
// (1080 × height / width). On a wider screen (landscape) it is kWideHeight =
// 1440 units high, the height of a 3:4 screen, and as wide as the aspect
// gives (1440 × width / height): the layout spreads across the width, by its
// anchors, instead of shrinking to it. Its world space is screen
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
    static constexpr float kWideHeight = 1440; // = 1080 × 4 / 3
    // Whether a screen of this size is wider than 3:4 (its canvas kWideHeight high).
    static bool IsWide(Vec2 screenPixels);

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay; // = ScreenSpaceOverlay
    int sortingOrder = 0; // = 0; draw and hit order between canvases, higher on top
    // World space only: drawn turned towards the camera about the canvas's own
    // position, so it reads from every angle; its Transform is not changed. = false
    bool faceCamera = false;

    // The outermost canvas above this one (or this one).
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit of the root overlay canvas; 1 in world space.
    float scaleFactor() const;
    // Size in canvas units: (1080, 1080 × screen height / screen width) for an
    // overlay on a screen of 3:4 or narrower, (1440 × width / height, 1440) on a wider one.
    Vec2 size() const;
    // A root overlay canvas's rectangle in its local space, centred on its pivot.
    Rect rect() const;
    // Sets the Transform of a root overlay canvas so that its local space maps
    // to screen pixels (the layout pass calls it).
    void PlaceOnScreen();
};

} // namespace ph
