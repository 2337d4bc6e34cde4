/*
 * Turns raw finger and mouse reports into one consistent picture per frame. The feeding methods
 * only change the raw state; BeginFrame then derives touches_ and the mouse flags from it, and the
 * reading methods look at those results. While there are touches, the first one decides the
 * primary press and release, and the mouse counts only without them.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace ph {

// [SECTION] What this frame reads

Vec2 Input::pointerPosition() const {
    return touches_.empty() ? mousePosition_ : touches_.front().position;
}

bool Input::primaryPressedThisFrame() const {
    if (!touches_.empty()) {
        return touches_.front().phase == TouchPhase::Began;
    }
    return mousePressed_;
}

bool Input::primaryReleasedThisFrame() const {
    if (!touches_.empty()) {
        TouchPhase p = touches_.front().phase;
        return p == TouchPhase::Ended || p == TouchPhase::Canceled;
    }
    return mouseReleased_;
}

float Input::primaryAction() const {
    // A lifted finger still has an entry in its Ended frame, so the phase is checked and not just
    // whether touches_ is empty.
    for (const Touch& t : touches_) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return 1.0f;
        }
    }
    return mouseDown_ ? 1.0f : 0.0f;
}

// [SECTION] Fingers and the mouse, as the platform (or a test) reports them

void Input::PressFinger(int fingerId, Vec2 position) {
    Finger& f = fingers_[fingerId];
    if (f.down) {
        f.position = position;
        return;
    }
    if (f.reported || std::find(order_.begin(), order_.end(), fingerId) != order_.end()) {
        // Lifted and pressed again between two frames: a fresh touch.
        f.pressedAgain = true;
    }
    f.down = true;
    f.reported = false;
    f.position = position;
    // Starts the movement from here, so a new touch does not inherit a distance from where the
    // finger was last lifted.
    f.lastPosition = position;
    if (std::find(order_.begin(), order_.end(), fingerId) == order_.end()) {
        order_.push_back(fingerId);
    }
}

void Input::MoveFinger(int fingerId, Vec2 position) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end() && it->second.down) {
        it->second.position = position;
    }
}

void Input::ReleaseFinger(int fingerId) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) {
        it->second.down = false;
    }
}

void Input::SetMouse(Vec2 position, bool leftDown) {
    mousePosition_ = position;
    if (leftDown && !rawMouseDown_) {
        mouseClickedBetweenFrames_ = true;
    }
    rawMouseDown_ = leftDown;
}

void Input::OverrideNextFrame(std::vector<Touch> touches) {
    override_ = std::move(touches);
}

// Fingers vanish without an Ended touch, and later moves or releases of them are ignored until
// they are pressed again.
void Input::Clear() {
    fingers_.clear();
    order_.clear();
    touches_.clear();
    override_.reset();
    rawMouseDown_ = false;
    mouseDown_ = false;
    mouseWasDown_ = false;
    mouseClickedBetweenFrames_ = false;
}

void Input::HideThisFrame() {
    touches_.clear();
    mousePressed_ = false;
    mouseReleased_ = false;
    mouseDown_ = false;
}

// [SECTION] The frame's touches

void Input::BeginFrame() {
    // Mouse: a press and release between two frames still counts as a press.
    mousePressed_ = mouseClickedBetweenFrames_ || (rawMouseDown_ && !mouseWasDown_);
    mouseDown_ = rawMouseDown_ || mouseClickedBetweenFrames_;
    mouseReleased_ = mouseWasDown_ && !rawMouseDown_;
    // Must follow the press and release tests above, which compare the raw button with its state
    // at the previous frame.
    mouseWasDown_ = rawMouseDown_;
    mouseClickedBetweenFrames_ = false;

    // Given touches bypass the finger state, which is not advanced here: real movement adds up
    // until the next frame without an override.
    if (override_) {
        touches_ = std::move(*override_);
        override_.reset();
        return;
    }

    touches_.clear();
    keep_.clear();
    for (int id : order_) {
        Finger& f = fingers_[id];
        Touch t;
        t.fingerId = id;
        t.position = f.position;
        if (!f.reported || f.pressedAgain) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2(0);
            f.reported = true;
            f.pressedAgain = false;
            keep_.push_back(id);
            // A finger that went down and up between two frames still shows
            // one Began frame; it ends on the next.
        } else if (!f.down) {
            t.phase = TouchPhase::Ended;
            t.deltaPosition = f.position - f.lastPosition;
        } else {
            t.deltaPosition = f.position - f.lastPosition;
            t.phase = (t.deltaPosition == Vec2(0)) ? TouchPhase::Stationary : TouchPhase::Moved;
            keep_.push_back(id);
        }
        // The next delta counts from the position just shown. A finger pressed at x 10 and moved
        // to 14 before its first frame begins at 14 with no delta; at 20 in the next frame it has
        // moved by 6.
        f.lastPosition = f.position;
        touches_.push_back(t);
    }
    order_.swap(keep_);
    // Ended fingers were left out of keep_, so their records go now and a later press with the
    // same id starts afresh.
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        if (std::find(order_.begin(), order_.end(), it->first) == order_.end()) {
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ph
