#pragma once
// Pointer events of the user interface: each frame, after input, it finds the
// topmost UI graphic under each touch (and the mouse), answers whether a pointer
// is over the UI, and turns a press and release on the same button into a click.

#include "platform/Math.h"

#include <vector>

namespace ph {

class Engine;
class Graphic;
class SceneObject;

class EventSystem {
public:
    // Runs once per frame, right after Input::BeginFrame.
    void Process(Engine& engine);
    // Whether the touch with this finger id is over a UI element that catches
    // pointers (a graphic with raycastTarget whose hit-test filters let it).
    bool IsPointerOverUI(int fingerId) const;
    // The same for the mouse pointer.
    bool IsMouseOverUI() const;
    // Topmost raycast-target graphics under a screen point, front first.
    std::vector<Graphic*> RaycastAll(Engine& engine, Vec2 screenPoint) const;

private:
    struct Press {
        int fingerId;
        SceneObject* pressed; // object whose Button took the press
        unsigned long long pressedId;
    };
    std::vector<int> fingersOverUI_;
    bool mouseOverUI_ = false;
    std::vector<Press> presses_;
    unsigned long long mousePressId_ = 0;
};

} // namespace ph
