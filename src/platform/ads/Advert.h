#pragma once
// The ads SDK's advert objects: a rewarded advert (events: loaded, user earned
// reward, closed) and an interstitial (event: closed), each created for one ad
// unit identifier, loaded with a request, asked whether it is loaded, shown.
// The work is done by the process-wide ad provider (AdProvider.h); events
// arrive on the provider's thread.
//
// Create adverts with std::make_shared (the provider keeps a loading or
// showing advert alive). Load, IsLoaded and Show are called on the frame
// thread; IsLoaded may be called from any thread.

#include "platform/ads/AdEvent.h"

#include <atomic>
#include <memory>
#include <string>

namespace ph {

// A default ad request: no keywords, no extras; accepted by both loads.
struct AdRequest {
    static AdRequest Default() { return {}; }
};

// The reward record of the earned-reward event.
struct AdReward {
    std::string type;
    double amount = 0;
};

// Arguments of the loaded and closed events (none).
struct AdEventArgs {};

enum class AdKind { Rewarded, Interstitial };

// Where an advert is in its life; set by the provider.
enum class AdState {
    Created, // not asked to load yet
    Loading,
    Loaded,  // ready to show
    Showing, // covering the game
    Closed,  // shown and dismissed; a new advert is needed
    Failed,  // the load failed (or the identifier was refused); stays unloaded
};
const char* ToString(AdState state);

class Advert : public std::enable_shared_from_this<Advert> {
public:
    virtual ~Advert() = default;
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    const std::string& adUnitId() const { return adUnitId_; }
    AdKind kind() const { return kind_; }
    AdState state() const { return state_.load(); }

    // Asks the provider to load; success shows only as the loaded event
    // (rewarded) or IsLoaded().
    void LoadAd(const AdRequest& request);
    // True once loaded and until shown.
    bool IsLoaded() const { return state() == AdState::Loaded; }
    // Covers the game with the advert until it is dismissed; then the closed
    // event follows. Ignored (logged) when the advert is not loaded.
    void Show();

    // [SECTION] Provider side: set the state and raise the events.
    void SetState(AdState state) { state_.store(state); }
    virtual void NotifyLoaded();
    virtual void NotifyEarnedReward(const AdReward& reward);
    virtual void NotifyClosed();
    // Drops every handler (waits for running ones); the owner calls it before
    // it goes away.
    virtual void ClearHandlers() = 0;

protected:
    Advert(AdKind kind, std::string adUnitId) : adUnitId_(std::move(adUnitId)), kind_(kind) {}

private:
    std::string adUnitId_;
    AdKind kind_;
    std::atomic<AdState> state_{AdState::Created};
};

class RewardedAd : public Advert {
public:
    explicit RewardedAd(std::string adUnitId) : Advert(AdKind::Rewarded, std::move(adUnitId)) {}

    AdEvent<RewardedAd, AdEventArgs> OnAdLoaded;
    AdEvent<RewardedAd, AdReward> OnUserEarnedReward;
    AdEvent<RewardedAd, AdEventArgs> OnAdClosed;

    void NotifyLoaded() override;
    void NotifyEarnedReward(const AdReward& reward) override;
    void NotifyClosed() override;
    void ClearHandlers() override;
};

class InterstitialAd : public Advert {
public:
    explicit InterstitialAd(std::string adUnitId)
        : Advert(AdKind::Interstitial, std::move(adUnitId)) {}

    AdEvent<InterstitialAd, AdEventArgs> OnAdClosed;

    void NotifyClosed() override;
    void ClearHandlers() override;
};

// The SDK's start-up: calls `onComplete` (on the provider's thread) once the
// provider is ready. A repeated call is harmless.
void InitializeAds(std::function<void()> onComplete);

} // namespace ph
