#pragma once
// Touch and pointer input of one frame. A backend (or a test) reports the raw
// state of fingers and of the mouse as it changes; at the start of each frame
// the engine turns it into touches with phases and movements.

#include "platform/base/Math.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ph {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};      // screen pixels, origin lower-left, y up
    Vec2 deltaPosition{0, 0}; // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // [SECTION] Reading (behaviours)
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The first touch's position while there is one, else the mouse position.
    Vec2 pointerPosition() const;
    // The primary pointer went down this frame: the first touch began, or the
    // left mouse button was pressed.
    bool primaryPressedThisFrame() const;
    bool primaryReleasedThisFrame() const;
    // 1 while a finger or the left mouse button is down, else 0.
    float primaryAction() const;
    bool mouseHeld() const { return mouseDown_; }
    Vec2 mousePosition() const { return mousePosition_; }

    // [SECTION] Feeding (backend, tests, replay)
    void PressFinger(int fingerId, Vec2 position);
    void MoveFinger(int fingerId, Vec2 position);
    void ReleaseFinger(int fingerId);
    void SetMouse(Vec2 position, bool leftDown);
    // Replaces the next frame's touches outright (phases and movements as given).
    void OverrideNextFrame(std::vector<Touch> touches);
    // Releases everything (a screen switch or lost focus).
    void Clear();
    // Hides this frame's touches and mouse button from everything that reads
    // input after the caller (a full-screen advert covers the game); the
    // fingers stay down and show again, as moved, once a frame stops hiding them.
    void HideThisFrame();

    // Files dropped on the game's window (or page), in the order they came;
    // kept until taken (a screen switch does not clear them).
    void DropFile(std::string path) { droppedFiles_.push_back(std::move(path)); }
    std::vector<std::string> TakeDroppedFiles() { return std::exchange(droppedFiles_, {}); }

    // Called by the engine at the start of each frame.
    void BeginFrame();

private:
    struct Finger {
        Vec2 position{0, 0};
        Vec2 lastPosition{0, 0};
        bool down = false;
        bool reported = false; // has been seen by at least one frame
        bool pressedAgain = false;
    };
    std::map<int, Finger> fingers_;
    std::vector<int> order_; // finger ids in the order they went down
    std::vector<int> keep_;  // BeginFrame's next order_ (kept for its capacity)
    std::vector<Touch> touches_;
    std::optional<std::vector<Touch>> override_;
    std::vector<std::string> droppedFiles_;
    Vec2 mousePosition_{0, 0};
    bool mouseDown_ = false;
    bool mouseWasDown_ = false;
    bool mousePressed_ = false;
    bool mouseReleased_ = false;
    bool rawMouseDown_ = false;
    bool mouseClickedBetweenFrames_ = false;
};

} // namespace ph
