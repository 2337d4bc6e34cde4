/*
 * Plays rounds as a state machine: each BeforeFrame call counts down a pause or runs one step of
 * the current phase, and the step itself picks the next phase. A round goes from the home screen
 * through opening, painting and reward back to home, where its line is printed and the next round
 * or the end is chosen. The scene's name, the coins before it and the slots painted stay in
 * members from phase to phase. Done and Failed are final.
 */
#include "app/Playthrough.h"

#include "colouring/GameManager.h"
#include "database/GameDatabase.h"
#include "home/PaidScenes.h"
#include "home/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

#include <algorithm>
#include <iostream>

namespace ph {

namespace {
constexpr int kSettleFrames = 30;          // after a screen opens, before acting
constexpr long kPhaseFrameLimit = 60 * 60; // a minute of frames to open a scene or get home

struct SceneState {
    bool hasTable = false;
    bool completed = false;
};

// Opens and closes its own database connection on each call. A scene counts as completed when at
// least one row of its table has the finished state; without a table there is nothing to count and
// both flags stay false.
SceneState StateOf(const std::string& scene) {
    std::string path;
    std::unique_ptr<DbAccess> db;
    GameDatabase::CreateDataBase(path, db);
    SceneState state;
    DbReader& names = db->GetTablesName();
    std::vector<std::string> tables;
    while (names.Read()) {
        tables.push_back(names.GetString("name"));
    }
    state.hasTable = std::find(tables.begin(), tables.end(), scene) != tables.end();
    if (state.hasTable) {
        DbReader& count = db->SelectCount(scene, GameDatabase::kStateColumn,
                                          std::to_string(GameDatabase::kStateFinished));
        count.Read();
        state.completed = count.GetInt32(0) != 0;
    }
    db->CloseSqlConnection();
    return state;
}
} // namespace

// [SECTION] Choosing the next scene

std::string Playthrough::NextScene(Engine& engine, int gold) {
    const std::vector<std::string>& paid = PaidSceneList();
    for (SceneObject* entry : engine.FindAllByTag("HomeSceneButton")) {
        SceneState state = StateOf(entry->name);
        bool isPaid = std::find(paid.begin(), paid.end(), entry->name) != paid.end();
        // A paid scene that has a table is taken whatever the gold; without one the gold must
        // reach kScenePrice, and exactly that much is enough.
        if (state.completed || (isPaid && !state.hasTable && gold < kScenePrice)) {
            continue;
        }
        return entry->name;
    }
    return "";
}

void Playthrough::Fail(const std::string& why) {
    failure_ = why;
    phase_ = Phase::Failed;
}

// [SECTION] The phases of a round

void Playthrough::BeforeFrame() {
    if (phase_ == Phase::Done || phase_ == Phase::Failed) {
        return;
    }
    ++phaseFrames_;
    // The pause runs out before the phase acts: after waitFrames_ is set to 30, 30 calls only
    // count down and the 31st acts. Those calls still add to phaseFrames_.
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    try {
        switch (phase_) {
        case Phase::AtHome:
            ChooseAtHome();
            return;
        case Phase::Opening:
            WaitForScene();
            return;
        case Phase::Painting:
            Paint();
            return;
        case Phase::Rewarded:
            TakeReward();
            return;
        case Phase::Returning:
            WaitForHome();
            return;
        case Phase::Done:
        case Phase::Failed:
            return;
        }
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// Once the home screen has started: taps the gallery entry to play next.
void Playthrough::ChooseAtHome() {
    UIManager* home = engine_.FindComponent<UIManager>();
    if (engine_.activeScreenName() != "Start" || !home || !home->started()) {
        // The count was raised before this step, so 3600 frames may pass and the 3601st fails.
        if (phaseFrames_ > kPhaseFrameLimit) {
            Fail("the home screen did not come back");
        }
        return;
    }
    // Read before the click, so the printed change covers whatever the round spends as well as
    // what it earns.
    coinsBefore_ = GameDatabase::WalletGold();
    scene_ = NextScene(engine_, coinsBefore_);
    if (scene_.empty()) {
        Fail("no gallery entry left to play");
        return;
    }
    for (SceneObject* entry : engine_.FindAllByTag("HomeSceneButton")) {
        if (entry->name == scene_) {
            entry->Require<Button>().Click();
            break;
        }
    }
    phase_ = Phase::Opening;
    phaseFrames_ = 0;
}

// Until the chosen scene has started: then its autoplay, after it settles.
void Playthrough::WaitForScene() {
    GameManager* gm = engine_.FindComponent<GameManager>();
    if (engine_.activeScreenName() == scene_ && gm && gm->started()) {
        // A fresh Autoplay for each scene, made only once the scene's GameManager has started.
        autoplay_ = std::make_unique<Autoplay>(engine_);
        phase_ = Phase::Painting;
        waitFrames_ = kSettleFrames;
    } else if (phaseFrames_ > kPhaseFrameLimit) {
        Fail(scene_ + " did not open");
    }
}

// The autoplay's frame, until it has painted the scene to the end.
void Playthrough::Paint() {
    autoplay_->BeforeFrame();
    if (!autoplay_->failure().empty()) {
        Fail(scene_ + ": " + autoplay_->failure());
    } else if (autoplay_->finished()) {
        slots_ = autoplay_->slotsPainted();
        phase_ = Phase::Rewarded;
        waitFrames_ = kSettleFrames; // the completion panel slides in
    }
}

// Presses the single coin reward, which leads home.
void Playthrough::TakeReward() {
    bool pressed = false;
    for (SceneObject* o : engine_.AllObjects()) {
        if (o->name == "OneCoinButton" && o->Get<Button>()) {
            o->Get<Button>()->Click();
            pressed = true;
            break;
        }
    }
    if (!pressed) {
        Fail(scene_ + " has no single coin reward button (OneCoinButton)");
        return;
    }
    phase_ = Phase::Returning;
    phaseFrames_ = 0;
}

// Until the home screen is back: the scene's line, then the next scene or done.
void Playthrough::WaitForHome() {
    // The screen's name is enough here; when another round follows, ChooseAtHome also waits for
    // UIManager to start.
    if (engine_.activeScreenName() != "Start") {
        if (phaseFrames_ > kPhaseFrameLimit) {
            Fail(scene_ + ": the way home did not end on the home screen");
        }
        return;
    }
    std::string line = "playthrough: " + scene_ + ": painted " + std::to_string(slots_) +
                       " slots, coins " + std::to_string(coinsBefore_) + " -> " +
                       std::to_string(GameDatabase::WalletGold());
    lines_.push_back(line);
    std::cout << line << std::endl;
    autoplay_.reset();
    phaseFrames_ = 0;
    // lines_ has one entry per finished scene: with wanted_ 2, the first return home gives 1 and
    // goes on, the second gives 2 and ends.
    phase_ = static_cast<int>(lines_.size()) >= wanted_ ? Phase::Done : Phase::AtHome;
}

} // namespace ph
