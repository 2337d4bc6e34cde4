#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The game's one ad service, on the ads object (tag "AdsObject"), which lives
// for the whole run. It keeps one rewarded and one interstitial advert loaded,
// reloads each after it was closed, and reports the rewarded advert through
// three flags that consumers poll each frame:
//  - showing: a consumer asks rewardedVideoAd->IsLoaded(); if so it records
//    the reward it expects, shows the advert and sets isRewardAdLoaded false;
//  - look: isRewardAdLoaded → ready look, didRewardAdClose → not-ready look;
//  - claim: getReward.exchange(false) is true once per earned reward;
//  - interstitials, only on the way home: if interstitialAds->IsLoaded(), show
//    it (the closed handler switches to "Start"), else switch to "Start".
//
// The advert events arrive on the ad network's thread. The flags are atomics
// set there; what touches screens or replaces an advert object (the
// interstitial's switch home and reload, the rewarded advert's reload) is
// handed to the next frame, so rewardedVideoAd and interstitialAds are only
// ever written on the frame thread.

#include "platform/ads/Advert.h"
#include "platform/core/Behaviour.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ph {

class AdsManager : public Behaviour {
    PH_COMPONENT(AdsManager)
public:
    // The ad unit identifiers of the build (CMake cache variables
    // PH_AD_UNIT_REWARDED and PH_AD_UNIT_INTERSTITIAL).
    static const char* RewardedUnitSetting();
    static const char* InterstitialUnitSetting();
    static constexpr const char* kHomeScreen = "Start";

    AdsManager() = default;
    // A clone starts afresh: flags false, no adverts.
    AdsManager(const AdsManager& other) : Behaviour(other) {}
    ~AdsManager() override;

    void OnStart() override;
    // Each frame: an earned reward whose requester is gone (its screen
    // closed) pays nothing; it is dropped, and logged.
    void OnUpdate() override;

    // [SECTION] Whose reward it is
    // The showing step of the protocol on behalf of requester, an object of
    // the active screen: when the rewarded advert is loaded, records the
    // request, shows the advert and sets isRewardAdLoaded false. what names
    // the reward in the log. False, and nothing shown, when none is loaded.
    bool ShowRewardedFor(const SceneObject& requester, const std::string& what);
    // True while an earned reward waits for requester: getReward is set and
    // the advert that earned it was shown for requester.
    bool RewardDueTo(const SceneObject& requester) const;
    // What the reward pays is stored: the reward is consumed.
    void RewardPaid();

    // The way home from a scene: shows the loaded interstitial of ads (whose
    // closed handler then switches to kHomeScreen), else switches home at
    // once; also at once without an ad service (ads null).
    static void ShowInterstitialOrGoHome(Engine& engine, AdsManager* ads);

    void CreateAndLoadRewardedAds(const std::string& adUnitId);
    void CreateAndLoadInterstitialAds(const std::string& adUnitId);

    // Event handlers (the network's thread).
    void HandleRewardedAdLoaded(RewardedAd& sender, const AdEventArgs& args);
    void HandleUserEarnedReward(RewardedAd& sender, const AdReward& args);
    void HandleRewardedAdClosed(RewardedAd& sender, const AdEventArgs& args);
    void HandleOnAdClosed(InterstitialAd& sender, const AdEventArgs& args);

    std::atomic<bool> isRewardAdLoaded{false}; // loaded, not shown or closed since
    std::atomic<bool> didRewardAdClose{false}; // closed, no new one loaded yet
    std::atomic<bool> getReward{false};        // earned, not claimed yet

private:
    std::uint64_t rewardRequester = 0; // id of the object the last rewarded advert was shown for
    std::string rewardRequest;         // what it was for and where (for the log)
    std::string adUnitIdRewardAuto;

public:
    std::shared_ptr<RewardedAd> rewardedVideoAd; // replaced at each reload (frame thread)

private:
    std::string adUnitIdInterstitialAuto;

public:
    std::shared_ptr<InterstitialAd> interstitialAds; // replaced at each reload (frame thread)

private:
    // Runs `action` on the frame thread at the start of the next frame, if
    // this service is still there.
    void OnFrameThread(std::function<void(AdsManager&)> action);
    void Unsubscribe();
};

} // namespace ph
