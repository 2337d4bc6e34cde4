/*
 * Passes an advert's load and show requests to the current provider and turns the provider's
 * notifications into state changes and events. The Notify methods are the way back: the base class
 * records the state, and the subclasses raise their events on top.
 */
#include "platform/ads/Advert.h"

#include "platform/ads/AdProvider.h"

namespace ph {

const char* ToString(AdState state) {
    switch (state) {
    case AdState::Created:
        return "created";
    case AdState::Loading:
        return "loading";
    case AdState::Loaded:
        return "loaded";
    case AdState::Showing:
        return "showing";
    case AdState::Closed:
        return "closed";
    case AdState::Failed:
        return "failed";
    }
    return "?";
}

void Advert::LoadAd(const AdRequest&) {
    // shared_from_this needs the advert to be owned by a shared_ptr already; otherwise it throws.
    AdProvider::Current().Load(shared_from_this());
}

void Advert::Show() {
    AdProvider::Current().Show(shared_from_this());
}

void Advert::NotifyLoaded() {
    SetState(AdState::Loaded);
}

void Advert::NotifyEarnedReward(const AdReward&) {}

void Advert::NotifyClosed() {
    SetState(AdState::Closed);
}

void RewardedAd::NotifyLoaded() {
    // The state changes before the event, so a handler already sees the advert as loaded.
    Advert::NotifyLoaded();
    OnAdLoaded.Raise(*this, AdEventArgs{});
}

void RewardedAd::NotifyEarnedReward(const AdReward& reward) {
    // Earning the reward leaves the state alone; only closing ends the showing.
    OnUserEarnedReward.Raise(*this, reward);
}

void RewardedAd::NotifyClosed() {
    Advert::NotifyClosed();
    OnAdClosed.Raise(*this, AdEventArgs{});
}

void RewardedAd::ClearHandlers() {
    OnAdLoaded.Clear();
    OnUserEarnedReward.Clear();
    OnAdClosed.Clear();
}

void InterstitialAd::NotifyClosed() {
    Advert::NotifyClosed();
    OnAdClosed.Raise(*this, AdEventArgs{});
}

void InterstitialAd::ClearHandlers() {
    OnAdClosed.Clear();
}

void InitializeAds(std::function<void()> onComplete) {
    AdProvider::Current().Initialize(std::move(onComplete));
}

} // namespace ph
