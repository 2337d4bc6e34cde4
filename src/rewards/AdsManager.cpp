/*
 * Keeps a rewarded and an interstitial advert loaded, and ties an earned reward to the object that
 * asked for it. ShowRewardedFor notes the requester, the reward handler raises getReward, and
 * RewardDueTo then answers true for that requester until RewardPaid. OnUpdate drops a reward whose
 * requester is gone. Event handlers arrive on the network's thread, so they only set flags and
 * leave the remaining work to the frame thread through OnFrameThread.
 */
#include "rewards/AdsManager.h"

#include "platform/base/Log.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Engine.h"

#ifndef PH_AD_UNIT_REWARDED
#error "PH_AD_UNIT_REWARDED (the rewarded ad unit identifier) is a build setting"
#endif
#ifndef PH_AD_UNIT_INTERSTITIAL
#error "PH_AD_UNIT_INTERSTITIAL (the interstitial ad unit identifier) is a build setting"
#endif

namespace ph {

const char* AdsManager::RewardedUnitSetting() {
    return PH_AD_UNIT_REWARDED;
}

const char* AdsManager::InterstitialUnitSetting() {
    return PH_AD_UNIT_INTERSTITIAL;
}

AdsManager::~AdsManager() {
    Unsubscribe();
}

// Both adverts are null until OnStart has created them, so destroying a manager that never started
// is fine.
void AdsManager::Unsubscribe() {
    // Waits for a handler running on the network's thread, so none outlives us.
    if (rewardedVideoAd) {
        rewardedVideoAd->ClearHandlers();
    }
    if (interstitialAds) {
        interstitialAds->ClearHandlers();
    }
}

// With an advert ready, the home screen is loaded by HandleOnAdClosed once the advert closes. With
// no manager or no loaded advert it is loaded at once, so the player does not wait.
void AdsManager::ShowInterstitialOrGoHome(Engine& engine, AdsManager* ads) {
    if (ads && ads->interstitialAds && ads->interstitialAds->IsLoaded()) {
        ads->interstitialAds->Show();
        return;
    }
    engine.LoadScreen(kHomeScreen);
}

void AdsManager::OnStart() {
    // Kept in members because the close handlers load the next advert with the same identifiers.
    adUnitIdRewardAuto = RewardedUnitSetting();
    adUnitIdInterstitialAuto = InterstitialUnitSetting();
    CreateAndLoadRewardedAds(adUnitIdRewardAuto);
    CreateAndLoadInterstitialAds(adUnitIdInterstitialAuto);
}

void AdsManager::OnUpdate() {
    // While the requester still exists the reward stays due, however many frames it takes to
    // collect it.
    if (!getReward || SceneObject::FindById(rewardRequester)) {
        return;
    }
    getReward = false;
    Log::Warning(rewardRequester == 0
                     ? std::string("a rewarded advert's reward nobody asked for pays nothing")
                     : "the reward of " + rewardRequest +
                           " arrived after its screen closed; nothing is paid");
    rewardRequester = 0;
}

bool AdsManager::ShowRewardedFor(const SceneObject& requester, const std::string& what) {
    if (!rewardedVideoAd || !rewardedVideoAd->IsLoaded()) {
        return false;
    }
    // Noted before Show, so the requester is known when the reward event arrives. The screen's
    // name is stored now because OnUpdate may need it for the log after that screen has closed. A
    // refused call returns earlier and leaves a previous request untouched.
    rewardRequester = requester.id();
    rewardRequest = what + " on " + engine().activeScreenName();
    rewardedVideoAd->Show();
    isRewardAdLoaded = false;
    return true;
}

bool AdsManager::RewardDueTo(const SceneObject& requester) const {
    return getReward && rewardRequester != 0 && rewardRequester == requester.id();
}

// Has to follow the granting of the reward: until then RewardDueTo keeps answering true, and the
// same reward could be paid again.
void AdsManager::RewardPaid() {
    getReward = false;
    rewardRequester = 0;
}

void AdsManager::CreateAndLoadRewardedAds(const std::string& adUnitId) {
    // The previous advert (closed) is dropped, not destroyed.
    rewardedVideoAd = std::make_shared<RewardedAd>(adUnitId);
    // Handlers are attached before LoadAd, so an early event is not missed. They capture a bare
    // `this`, which is why the destructor has to clear them.
    rewardedVideoAd->OnAdLoaded.Subscribe([this](RewardedAd& sender, const AdEventArgs& args) {
        HandleRewardedAdLoaded(sender, args);
    });
    rewardedVideoAd->OnUserEarnedReward.Subscribe(
        [this](RewardedAd& sender, const AdReward& args) { HandleUserEarnedReward(sender, args); });
    rewardedVideoAd->OnAdClosed.Subscribe([this](RewardedAd& sender, const AdEventArgs& args) {
        HandleRewardedAdClosed(sender, args);
    });
    rewardedVideoAd->LoadAd(AdRequest::Default());
}

void AdsManager::CreateAndLoadInterstitialAds(const std::string& adUnitId) {
    interstitialAds = std::make_shared<InterstitialAd>(adUnitId);
    // No loaded handler is needed here, since ShowInterstitialOrGoHome asks IsLoaded directly.
    interstitialAds->OnAdClosed.Subscribe([this](InterstitialAd& sender, const AdEventArgs& args) {
        HandleOnAdClosed(sender, args);
    });
    interstitialAds->LoadAd(AdRequest::Default());
}

// [SECTION] Event handlers (the network's thread)

void AdsManager::HandleRewardedAdLoaded(RewardedAd&, const AdEventArgs&) {
    isRewardAdLoaded = true;
    didRewardAdClose = false;
}

void AdsManager::HandleUserEarnedReward(RewardedAd&, const AdReward&) {
    // The reward's type and amount are not read: the consumer decides what it grants.
    getReward = true;
}

void AdsManager::HandleRewardedAdClosed(RewardedAd&, const AdEventArgs&) {
    isRewardAdLoaded = false;
    didRewardAdClose = true;
    // Posted rather than run here, because frame code reads rewardedVideoAd and replacing it from
    // this thread would race with that. getReward is left alone, so a reward earned before closing
    // survives the reload.
    OnFrameThread([](AdsManager& self) { self.CreateAndLoadRewardedAds(self.adUnitIdRewardAuto); });
}

void AdsManager::HandleOnAdClosed(InterstitialAd&, const AdEventArgs&) {
    OnFrameThread([](AdsManager& self) {
        self.engine().LoadScreen(kHomeScreen);
        self.CreateAndLoadInterstitialAds(self.adUnitIdInterstitialAuto);
    });
}

void AdsManager::OnFrameThread(std::function<void(AdsManager&)> action) {
    // Only the object's id crosses threads; it is looked up on the frame thread.
    ComponentRef<AdsManager> self(this);
    engine().handOff.Post([self, action = std::move(action)] {
        // If the manager is destroyed before the frame thread gets here, the action is dropped.
        if (AdsManager* live = self.get()) {
            action(*live);
        }
    });
}

} // namespace ph
