#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The way home from a colouring scene, and the pacing of interstitials: the
// home button (BackHome) goes to "Start" at once during the scene's first
// minute of game time; afterwards it shows an interstitial first when the ad
// service has one loaded (the service goes home when it is closed).

#include "platform/core/Behaviour.h"

namespace ph {

class BackStartScene : public Behaviour {
    PH_COMPONENT(BackStartScene)
public:
    static constexpr float kInterstitialAfterSeconds = 60;

    BackStartScene() = default;
    // The count is not a setting: every start begins it at 60.
    BackStartScene(const BackStartScene& other) : Behaviour(other) {}

    void OnStart() override;
    // The home button's action.
    void BackHome();

    float secondsToInterstitial() const { return intersAdsTime; }

private:
    float intersAdsTime = 0; // seconds before leaving may show an interstitial
    Routine IntervalTime();
};

} // namespace ph
