#include "scene_exit/BackStartScene.h"

#include "platform/ads/AdsObject.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "rewards/AdsManager.h"

namespace ph {

void BackStartScene::OnStart() {
    intersAdsTime = kInterstitialAfterSeconds;
    StartRoutine(IntervalTime());
}

Routine BackStartScene::IntervalTime() {
    // The first second is taken at once: 59 left after the start, 0 at 59 s.
    while (intersAdsTime > 0) {
        intersAdsTime -= 1;
        co_await WaitSeconds(1);
    }
}

void BackStartScene::BackHome() {
    Engine& e = engine();
    if (intersAdsTime > 0) {
        e.LoadScreen(AdsManager::kHomeScreen);
        return;
    }
    // Looked up at every press: the ads object outlives the scene.
    SceneObject* adsObject = e.FindByTag(AdsObject::kTag);
    AdsManager* ads = adsObject ? adsObject->Get<AdsManager>() : nullptr;
    if (!ads) {
        Log::Warning("BackStartScene: no ad service (an object tagged 'AdsObject' with an "
                     "AdsManager); going home without an interstitial");
    }
    AdsManager::ShowInterstitialOrGoHome(e, ads);
}

} // namespace ph
