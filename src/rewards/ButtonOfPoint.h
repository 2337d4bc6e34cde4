#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The advert-related buttons of a colouring scene, on the hint button ("?").
// The rewards it offers: a hint after a rewarded advert (markers over the
// parts still waiting for the selected colour), the triple coin reward after
// a rewarded advert (600 coins), and the single coin reward (no advert). The
// completion panels' buttons call its actions. Each frame it keeps its
// button's look in step with the ad service's flags and claims an earned
// reward it asked for (Adtype 1: hint, 2: triple coins).
//
// A hint marker for a part stands where HintMarker::PositionOver puts it;
// painting the part removes it from there (GameManager).

#include "database/DbAccess.h"
#include "database/DbUse.h"
#include "platform/base/Math.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/ObjectRef.h"
#include "rewards/AdsManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ph {

class ButtonOfPoint : public Behaviour {
    PH_COMPONENT(ButtonOfPoint)
public:
    static constexpr std::int32_t kTripleCoins = 600;
    static constexpr int kSingleCoinsFlown = 6;
    static constexpr int kTripleCoinsFlown = 10;
    static constexpr float kHomeAfterSeconds = 1.2f;
    static constexpr float kRetrySeconds = 1.0f; // between tries of failed triple coins
    static Color ReadyYellow() { return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}; }
    static Color NotReadyGrey() { return Color::Grey(); }

    void OnStart() override;
    void OnUpdate() override;
    ScreenNeeds Needs(const std::string& screenName) const override;

    // Button actions.
    void WatchAdToGetTip();
    void WatchAdToGetThreeTimeCoins();
    void GetOneGold();
    // The rewards, run by the claim.
    void GivePoint();
    // False (logged) when the coins could not be stored: nothing was paid.
    bool GetThreeGold();

    ComponentRef<AdsManager> adsManager; // the ad service, found on start
    ObjectRef pointUIImage;              // setting: template of one hint marker

private:
    std::string chapterDBPath;
    NotCloned<std::unique_ptr<DbAccess>> chapterDB;
    std::int32_t Adtype = 0; // 0 none yet, 1 hint, 2 triple coins
    Vec3 fPosition{0, 0, 0}; // pointer position (pixels) when coins were asked for
    float retrySeconds = 0;  // real seconds until the next try of failed triple coins

public:
    std::int32_t adType() const { return Adtype; }
    Vec3 coinStart() const { return fPosition; }

private:
    // The bootstrap into chapterDBPath and chapterDB, as a scoped use: closed
    // when the returned use goes.
    DbUse CreateDataBase();
    Routine CoinAnimation(std::int32_t coinNumber);
    void GoHome();
};

} // namespace ph
