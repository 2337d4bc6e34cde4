#pragma once
// Plays a colouring screen as a player would, one touch at a time: taps a
// palette button, then taps each grey part through the camera (a point of the
// part projected to the screen), turning the view with a one-finger drag when
// no grey part can be reached from where the camera stands; until the scene
// celebrates. Call BeforeFrame() before each engine step.
//
// The choice of the next touch (NextGesture) is apart from carrying it out, so
// that a driver outside the game (the browser build's tests, with real touch
// events) can ask what a player would do and do it itself.

#include "platform/base/Math.h"

#include <cstdint>
#include <string>

namespace ph {

class Engine;
class GameManager;
class MeshRenderer;
class SceneObject;

class Autoplay {
public:
    // One touch of a player, in screen points (origin at the lower left).
    struct Gesture {
        enum class Kind {
            Wait,   // nothing to do this frame (the celebration is on its way)
            Tap,    // press at `at`, release at the next frame
            Drag,   // press at `at`, move by `step` for `frames` frames, hold
                    // still for `holdFrames`, release
            Click,  // `button` cannot be reached by a touch: clicked directly
            Done,   // the scene celebrates
            Failed, // see failure()
        };
        Kind kind = Kind::Wait;
        Vec2 at{0, 0};
        Vec2 step{0, 0};
        int frames = 0;
        int holdFrames = 0;
        SceneObject* button = nullptr;
    };

    explicit Autoplay(Engine& engine) : engine_(engine) {}

    // Feeds the touches of the coming frame.
    void BeforeFrame();
    bool finished() const { return phase_ == Phase::Done; }
    // Set when autoplay cannot go on, as soon as it knows: no controller, a
    // palette colour whose tap greys nothing (naming it), grey parts no view
    // reaches (naming them), no colour left and no celebration, a save that
    // failed.
    const std::string& failure() const { return failure_; }
    // "autoplay: painted N slots, progress 100.00%"
    std::string Summary() const;
    int slotsPainted() const;

    // What a player would do next on the screen as it is now. Counts the
    // palette scrolls and camera turns it asks for, to give up in the end.
    Gesture NextGesture();

    // A screen point whose ray through the main camera hits `part` first, on a
    // triangle of a slot that is grey (or of any slot when !greyOnly), clear of
    // the UI. False when no such point is in view.
    static bool ScreenPointOnPart(Engine& engine, MeshRenderer& part, Vec2& screenPoint,
                                  bool greyOnly = true);

private:
    enum class Phase { Starting, Idle, Releasing, Dragging, Done, Failed };
    GameManager* Controller() const;
    bool TapButton(SceneObject& button, Gesture& gesture);
    bool TapGreyPart(Gesture& gesture);
    bool StartTurn(Gesture& gesture);
    bool StartScroll(SceneObject& button, Vec2 buttonCentre, Gesture& gesture);
    Gesture Fail(const std::string& why);
    static bool IsFreeForPainting(Engine& engine, const Vec2& screenPoint);
    int ColouredSlots() const;
    // Why a scene cannot be finished, naming the colour or the parts.
    std::string SwatchThatGreysNothing(GameManager& gm, SceneObject* button);
    std::string GreyParts(GameManager& gm);

    Engine& engine_;
    Phase phase_ = Phase::Starting;
    std::string failure_;
    int startColoured_ = -1;
    int dragFrames_ = 0;
    int holdFrames_ = 0;
    int scrolls_ = 0;
    int turnsWithoutPaint_ = 0;
    Vec2 dragAt_{0, 0};
    Vec2 dragStep_{0, 0};
    long idleFrames_ = 0;
    SceneObject* tappedButton_ = nullptr; // the palette button tapped last (compared, never used)
    int framesSinceTap_ = 0;
    MeshRenderer* tappedPart_ = nullptr; // the part tapped last
    int greyBeforeTap_ = 1 << 30;        // grey slots when the last part was tapped
    int fruitlessTaps_ = 0;              // taps in a row that left as many slots grey
    static constexpr int kFinger = 0;
};

} // namespace ph
