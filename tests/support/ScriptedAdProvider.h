#pragma once
// An ad network the test drives by hand: loads wait until the test raises
// their events, from whatever thread it likes (a second thread, to race the
// frame loop). Install it after the harness (which resets the services):
//
//     auto& ads = ScriptedAdProvider::Install();
//     ads.Latest(AdKind::Rewarded)->NotifyLoaded();

#include "platform/ads/AdProvider.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ph::test {

class ScriptedAdProvider : public AdProvider {
public:
    static ScriptedAdProvider& Install() {
        auto provider = std::make_unique<ScriptedAdProvider>();
        ScriptedAdProvider& ref = *provider;
        AdProvider::Set(std::move(provider));
        return ref;
    }

    void Initialize(std::function<void()> onComplete) override {
        ++initialized;
        if (onComplete) {
            onComplete();
        }
    }
    void Load(std::shared_ptr<Advert> advert) override {
        advert->SetState(AdState::Loading);
        std::lock_guard lock(mutex_);
        loaded_.push_back(std::move(advert));
    }
    void Show(std::shared_ptr<Advert> advert) override {
        if (advert->IsLoaded()) {
            advert->SetState(AdState::Showing);
            ++(advert->kind() == AdKind::Rewarded ? rewardedShown : interstitialsShown);
        }
    }

    // The advert of that kind asked for last (any thread), or null.
    std::shared_ptr<Advert> Latest(AdKind kind) const {
        std::lock_guard lock(mutex_);
        for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
            if ((*it)->kind() == kind) {
                return *it;
            }
        }
        return nullptr;
    }
    // Adverts asked to load so far.
    std::size_t loads(AdKind kind) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& a : loaded_) {
            n += a->kind() == kind ? 1 : 0;
        }
        return n;
    }

    std::atomic<int> initialized{0};
    std::atomic<int> rewardedShown{0};
    std::atomic<int> interstitialsShown{0};

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Advert>> loaded_;
};

} // namespace ph::test
