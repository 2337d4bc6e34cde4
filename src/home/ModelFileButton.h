#pragma once
// The player page's file button ("Paint your own model"): the way in for a
// model of the player's own, made a scene of its own as a file dropped on the
// game is (Input::DropFile, then the import).
//
// - Where the page has a file chooser of its own (the browser build, which
//   calls SetPageChoosesFiles(true) before its first screen), a tap on the
//   button opens the browser's file chooser for a .glb, or a .gltf with its
//   buffers and images. Browsers open a file chooser only inside the handler
//   of the player's own touch or click, a frame before the game sees it, so
//   the page opens it there, asking At() whether the pointer went down and
//   came up on the button; the button's own press (Press) then does nothing.
// - Elsewhere (the desktop, whose window takes dropped files) Press shows
//   kDropHint on the button's label (its first text below it) for
//   kHintSeconds of game time, then the label it had.

#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"

#include <string>

namespace ph {

class Engine;

class ModelFileButton : public Behaviour {
    PH_COMPONENT(ModelFileButton)
public:
    static constexpr const char* kDropHint = "Drop a .glb or .gltf file on the window";
    static constexpr float kHintSeconds = 4.0f;

    // Whether the page opens the file chooser itself (the browser build). = false
    static void SetPageChoosesFiles(bool choose);
    static bool PageChoosesFiles();

    // Whether a press or release at `screenPoint` (pixels, origin lower-left,
    // y up) lands on an active file button that takes presses: the topmost
    // graphic there belongs to the button (or to its label), as the user
    // interface's pointer pass decides a press.
    static bool At(Engine& engine, Vec2 screenPoint);

    // The button's action (screen data binds it).
    void Press();

private:
    Routine ShowHint();

    std::string label_; // the label's text before the hint
    int hints_ = 0;     // hints shown; only the latest one's end restores the label
};

} // namespace ph
