#pragma once
// --playthrough N: plays N scenes in a row from the home screen as a player
// would. At home it taps the first gallery entry that is neither completed nor
// unaffordable (a paid scene not bought yet needs 1000 coins); in the scene
// it paints to the end with the autoplay, takes the single coin reward and
// goes home (through the interstitial, when one shows). One line per scene:
//
//   playthrough: Scene1: painted 14 slots, coins 1200 -> 1500
//
// Call BeforeFrame() before each engine step.

#include "app/Autoplay.h"

#include <memory>
#include <string>
#include <vector>

namespace ph {

class Engine;

class Playthrough {
public:
    Playthrough(Engine& engine, int scenes) : engine_(engine), wanted_(scenes) {}

    void BeforeFrame();
    bool finished() const { return phase_ == Phase::Done; }
    const std::string& failure() const { return failure_; }
    const std::vector<std::string>& lines() const { return lines_; }

    // The gallery entry a player would open next, or "" when none is left.
    static std::string NextScene(Engine& engine, int gold);

private:
    enum class Phase { AtHome, Opening, Painting, Rewarded, Returning, Done, Failed };
    // One frame of each phase (BeforeFrame picks the phase's).
    void ChooseAtHome(); // AtHome
    void WaitForScene(); // Opening
    void Paint();        // Painting
    void TakeReward();   // Rewarded
    void WaitForHome();  // Returning
    void Fail(const std::string& why);

    Engine& engine_;
    int wanted_;
    Phase phase_ = Phase::AtHome;
    std::string failure_;
    std::vector<std::string> lines_;
    std::unique_ptr<Autoplay> autoplay_;
    std::string scene_;
    int coinsBefore_ = 0;
    int slots_ = 0; // painted in the current scene
    int waitFrames_ = 0;
    long phaseFrames_ = 0;
};

} // namespace ph
