#include "platform/ads/AdProvider.h"

#include "platform/base/Log.h"

#include <mutex>

namespace ph {

namespace {

// No network: loads never complete and nothing is shown.
class OfflineAdProvider : public AdProvider {
public:
    void Initialize(std::function<void()>) override {}
    void Load(std::shared_ptr<Advert> advert) override { advert->SetState(AdState::Loading); }
    void Show(std::shared_ptr<Advert> advert) override {
        Log::Warning("ads: no ad network; advert for '" + advert->adUnitId() + "' not shown");
    }
};

std::unique_ptr<AdProvider>& Slot() {
    static std::unique_ptr<AdProvider> provider = std::make_unique<OfflineAdProvider>();
    return provider;
}

} // namespace

AdProvider& AdProvider::Current() {
    return *Slot();
}

void AdProvider::Set(std::unique_ptr<AdProvider> provider) {
    // The old provider (and its thread) ends before the new one takes over.
    Slot().reset();
    Slot() = provider ? std::move(provider) : std::make_unique<OfflineAdProvider>();
}

} // namespace ph
