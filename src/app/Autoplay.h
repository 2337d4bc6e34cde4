#pragma once
// Plays a colouring screen as a player would, one touch at a time: taps a
// palette button, then taps each grey part through the camera (a point of the
// part projected to the screen), turning the view with a one-finger drag when
// no grey part can be reached from where the camera stands; until the scene
// celebrates. Call BeforeFrame() before each engine step.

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
    explicit Autoplay(Engine& engine) : engine_(engine) {}

    // Feeds the touches of the coming frame.
    void BeforeFrame();
    bool finished() const { return phase_ == Phase::Done; }
    // Set when autoplay cannot go on (no controller, a part out of reach, a
    // save that failed).
    const std::string& failure() const { return failure_; }
    // "autoplay: painted N slots, progress 100.00%"
    std::string Summary() const;
    int slotsPainted() const;

    // A screen point whose ray through the main camera hits `part` first, on a
    // triangle of a slot that is grey (or of any slot when !greyOnly), clear of
    // the UI. False when no such point is in view.
    static bool ScreenPointOnPart(Engine& engine, MeshRenderer& part, Vec2& screenPoint,
                                  bool greyOnly = true);

private:
    enum class Phase { Starting, Idle, Releasing, Dragging, Done, Failed };
    GameManager* Controller() const;
    bool TapButton(SceneObject& button);
    bool TapGreyPart();
    bool StartTurn();
    bool StartScroll(SceneObject& button, Vec2 buttonCentre);
    static bool IsFreeForPainting(Engine& engine, const Vec2& screenPoint);
    int ColouredSlots() const;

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
    static constexpr int kFinger = 0;
};

} // namespace ph
