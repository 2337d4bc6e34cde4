/*
 * Routes SDL input events to engine fingers or to the gesture emulator. SetViewport supplies the
 * sizes by which Handle turns event positions into pixels of the game's area. Each touch is looked
 * up by its SDL id, the left button owns a single finger, and pans and the wheel go to the
 * emulator. They all draw their numbers from one FingerIds, so two fingers held at once cannot
 * share an id.
 */
#include "backend/sdl/InputFeed.h"

#include <algorithm>

namespace ph {

// [SECTION] Coordinates: window and touch points in the game's area

void InputFeed::SetViewport(int windowWidth, int windowHeight, int drawableWidth,
                            int drawableHeight, int gameX) {
    gameX_ = gameX;
    // Sizes of 0 become 1, which keeps the divisions in FromWindowPoint defined.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

// With a 540 × 960 window on a 1080 × 1920 drawable and gameX 0, the point (100, 200) becomes
// (200, 1520): y is flipped in points, then scaled by 2.
Vec2 InputFeed::FromWindowPoint(float x, float y) const {
    float sx = static_cast<float>(drawableWidth_) / windowWidth_;
    float sy = static_cast<float>(drawableHeight_) / windowHeight_;
    return Vec2(x * sx - static_cast<float>(gameX_), (static_cast<float>(windowHeight_) - y) * sy);
}

// Touch coordinates are shares of the window, so only the drawable's size matters: (0.25, 0.25) on
// 1080 × 1920 gives (270, 1440).
Vec2 InputFeed::FromTouch(float x, float y) const {
    return Vec2(x * drawableWidth_ - static_cast<float>(gameX_), (1.0f - y) * drawableHeight_);
}

// [SECTION] Events: touches, the mouse, its wheel, Ctrl

bool InputFeed::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_FINGERDOWN: {
        Vec2 at = FromTouch(event.tfinger.x, event.tfinger.y);
        auto it = touchFingers_.find(event.tfinger.fingerId);
        // A second press of a finger still in the map keeps its id, so no number is left taken
        // without an owner.
        int id = it != touchFingers_.end() ? it->second : ids_.Acquire();
        touchFingers_[event.tfinger.fingerId] = id;
        input_.PressFinger(id, at);
        return true;
    }
    case SDL_FINGERMOTION: {
        auto it = touchFingers_.find(event.tfinger.fingerId);
        // Fingers not in the map are ignored, such as one still on the glass after ReleaseAll has
        // lifted it.
        if (it != touchFingers_.end()) {
            input_.MoveFinger(it->second, FromTouch(event.tfinger.x, event.tfinger.y));
        }
        return true;
    }
    case SDL_FINGERUP: {
        auto it = touchFingers_.find(event.tfinger.fingerId);
        if (it != touchFingers_.end()) {
            // Moved to the lift point first, so that the release happens where the finger left the
            // screen.
            input_.MoveFinger(it->second, FromTouch(event.tfinger.x, event.tfinger.y));
            input_.ReleaseFinger(it->second);
            ids_.Release(it->second);
            touchFingers_.erase(it);
        }
        return true;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.which == SDL_TOUCH_MOUSEID) {
            return true; // SDL's copy of a touch, which arrived as a touch already
        }
        mouse_ =
            FromWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        if (event.button.button == SDL_BUTTON_RIGHT ||
            (event.button.button == SDL_BUTTON_LEFT && ctrlHeld_)) {
            // Remembered because ctrl may come up before the button does: the button's release
            // must still end the pan rather than look for a mouse finger.
            leftPans_ = event.button.button == SDL_BUTTON_LEFT;
            // While the left button's finger is down no pan starts, as its two fingers would join
            // the one already pressed.
            if (mouseFinger_ < 0) {
                gestures_.BeginPan(mouse_, screenSize());
            }
        } else if (event.button.button == SDL_BUTTON_LEFT && !gestures_.panning()) {
            if (mouseFinger_ < 0) {
                mouseFinger_ = ids_.Acquire();
            }
            input_.PressFinger(mouseFinger_, mouse_);
            input_.SetMouse(mouse_, false);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        mouse_ =
            FromWindowPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        input_.SetMouse(mouse_, false);
        if (mouseFinger_ >= 0) {
            input_.MoveFinger(mouseFinger_, mouse_);
        }
        // Does nothing unless a pan is held, so it needs no check here.
        gestures_.MovePan(mouse_);
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        mouse_ =
            FromWindowPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        if (event.button.button == SDL_BUTTON_RIGHT ||
            (event.button.button == SDL_BUTTON_LEFT && leftPans_)) {
            gestures_.MovePan(mouse_);
            gestures_.EndPan();
            leftPans_ = false;
        } else if (event.button.button == SDL_BUTTON_LEFT && mouseFinger_ >= 0) {
            input_.MoveFinger(mouseFinger_, mouse_);
            input_.ReleaseFinger(mouseFinger_);
            ids_.Release(mouseFinger_);
            mouseFinger_ = -1;
            input_.SetMouse(mouse_, false);
        }
        return true;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        float notches = event.wheel.preciseY;
        // Undoes the reversed sign of natural scrolling, so that positive means away from the
        // player.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        // A real finger or a held left button rules out the pinch, whose two fingers would mix
        // with it.
        if (mouseFinger_ < 0 && touchFingers_.empty()) {
            gestures_.Wheel(notches, mouse_, screenSize());
        }
        return true;
    }
    case SDL_DROPFILE: {
        // A file dropped on the window: the game decides what it is.
        if (event.drop.file) {
            input_.DropFile(event.drop.file);
            // SDL passes ownership of the dropped name to the receiver of the event.
            SDL_free(event.drop.file);
        }
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
            ctrlHeld_ = event.type == SDL_KEYDOWN;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void InputFeed::ReleaseAll() {
    // Comes before ids_.Clear(): the emulator holds its own finger ids and must lift them while
    // they are still marked as taken.
    gestures_.Cancel();
    for (auto& [sdlId, id] : touchFingers_) {
        input_.ReleaseFinger(id);
    }
    touchFingers_.clear();
    if (mouseFinger_ >= 0) {
        input_.ReleaseFinger(mouseFinger_);
        mouseFinger_ = -1;
    }
    // Empties the set in one go, which is right only once the gestures, touches and mouse finger
    // above have all been lifted.
    ids_.Clear();
    input_.SetMouse(mouse_, false);
    leftPans_ = false;
    // The key's release may go to another window after focus is lost, so ctrl is taken as up until
    // it is pressed again.
    ctrlHeld_ = false;
}

} // namespace ph
