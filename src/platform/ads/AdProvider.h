#pragma once
// The ad network behind the SDK's adverts (Advert.h): one per process. The
// desktop build ships the simulated network (SimulatedAdProvider.h); tests
// put their own. Without one set, loads never complete (as offline).
//
// Load, Show and Close are called on the frame thread; the provider raises
// the advert events on a thread of its own. An advert on screen is advanced
// and drawn through the frame thread (AdOverlay.h, and the window's renderer).

#include "platform/ads/Advert.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ph {

// What covers the screen while an advert shows (frame thread).
struct AdOnScreen {
    AdKind kind = AdKind::Rewarded;
    std::string title;   // "Paint Sheep meadow next!"
    std::string picture; // built-in resource path of its picture, or ""
    float seconds = 0;   // the countdown's length
    float elapsed = 0;   // real seconds shown so far
    bool rewardEarned = false;
};

class AdProvider {
public:
    virtual ~AdProvider() = default;

    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void Load(std::shared_ptr<Advert> advert) = 0;
    virtual void Show(std::shared_ptr<Advert> advert) = 0;
    // Once per frame, first thing (AdOverlay): advances the advert on screen
    // and the network by the frame's real seconds.
    virtual void Frame(float realSeconds) { (void)realSeconds; }
    // The advert covering the game, if any.
    virtual std::optional<AdOnScreen> OnScreen() const { return std::nullopt; }
    // Whether an advert covers the game, and the same advert into `out` (its
    // strings' capacity kept): the per-frame forms, which need not copy.
    virtual bool Showing() const { return OnScreen().has_value(); }
    virtual bool ReadOnScreen(AdOnScreen& out) const {
        std::optional<AdOnScreen> advert = OnScreen();
        if (advert) {
            out = *advert;
        }
        return advert.has_value();
    }
    // The player dismissed the advert on screen (its close button).
    virtual void CloseOnScreen() {}

    // [SECTION] The process-wide provider (a service, Services.h)
    static AdProvider& Current();
    // Replaces the provider (none: the offline one); the old one is shut down.
    static void Set(std::unique_ptr<AdProvider> provider);
};

} // namespace ph
