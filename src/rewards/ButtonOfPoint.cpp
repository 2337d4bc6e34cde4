#include "rewards/ButtonOfPoint.h"

#include "colouring/ColouringNames.h"
#include "colouring/FindView.h"
#include "colouring/HintMarker.h"
#include "database/DbTransaction.h"
#include "database/DbUse.h"
#include "database/GameDatabase.h"
#include "database/SaveFailures.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/ConstantScreenSize.h"
#include "platform/ads/AdsObject.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/GetItemObject.h"

namespace ph {

ScreenNeeds ButtonOfPoint::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {AdsObject::kTag, ColouringNames::kPointCanvas};
    needs.components = {Image::kTypeName, Button::kTypeName};
    if (!pointUIImage) {
        needs.missingSettings.push_back("pointUIImage");
    }
    return needs;
}

void ButtonOfPoint::OnStart() {
    adsManager = &engine().GetByTag(AdsObject::kTag).Require<AdsManager>();
}

// [SECTION] Each frame: the look and the claim

void ButtonOfPoint::OnUpdate() {
    AdsManager* ads = adsManager.get();
    if (!ads) {
        return; // no ad service (logged on start)
    }
    Image& image = object().Require<Image>();
    Button& button = object().Require<Button>();
    if (ads->isRewardAdLoaded) {
        image.color = ReadyYellow();
        button.enabled = true;
    }
    if (ads->didRewardAdClose) {
        image.color = NotReadyGrey();
        button.enabled = false;
    }
    // Only the reward this button asked for, consumed once it is granted: a
    // failed write of the coins keeps it for another try a second later.
    if (!ads->RewardDueTo(object())) {
        return;
    }
    if (Adtype == 1) {
        GivePoint();
        ads->RewardPaid();
    }
    if (Adtype == 2) {
        retrySeconds -= engine().time.realSeconds;
        if (retrySeconds > 0) {
            return;
        }
        if (GetThreeGold()) {
            ads->RewardPaid();
        } else {
            retrySeconds = kRetrySeconds;
        }
    }
}

// [SECTION] Asking for a rewarded advert

void ButtonOfPoint::WatchAdToGetTip() {
    AdsManager* ads = adsManager.get();
    if (!ads || !ads->ShowRewardedFor(object(), "a hint")) {
        return; // no advert ready: the tap is dropped
    }
    Adtype = 1;
}

void ButtonOfPoint::WatchAdToGetThreeTimeCoins() {
    AdsManager* ads = adsManager.get();
    if (!ads || !ads->ShowRewardedFor(object(), "the triple coins")) {
        return; // no advert ready: the tap is dropped
    }
    Adtype = 2;
    Vec2 pointer = engine().input.pointerPosition();
    fPosition = Vec3(pointer, 0);
}

// [SECTION] The hint

void ButtonOfPoint::GivePoint() {
    Engine& e = engine();
    std::vector<MeshRenderer*> parts =
        e.GetByTag(ColouringNames::kScene).GetInChildren<MeshRenderer>();
    std::vector<SceneObject*> palette = e.FindAllByTag(ColouringNames::kColorButton);
    bool selected = false;
    for (SceneObject* button : palette) {
        Text* number = button->GetFirstInChildren<Text>();
        if (number && ColorMatch(number->color, Color::White())) {
            selected = true;
            break;
        }
    }
    if (!selected) {
        if (palette.empty()) {
            return; // nothing left to colour
        }
        // As if the player had tapped the first colour: it greys its parts.
        palette.front()->Require<Button>().Click();
    }
    std::vector<MeshRenderer*> marked;
    for (MeshRenderer* part : parts) {
        for (const Material& slot : part->materials) {
            if (!ColorMatch(slot.color, NotReadyGrey())) {
                continue;
            }
            SceneObject& layer = e.GetByTag(ColouringNames::kPointCanvas);
            SceneObject* marker =
                e.Clone(*pointUIImage, HintMarker::PositionOver(*part), Quat(1, 0, 0, 0));
            marker->SetParent(&layer, true);
            if (auto* size = marker->Get<ConstantScreenSize>()) {
                size->Fit(); // its size on the screen from its first frame
            }
            if (marked.empty() || marked.back() != part) {
                marked.push_back(part);
            }
        }
    }
    // The view then shows what was marked, markers included.
    FindView::FrameParts(e, marked);
}

// [SECTION] Coin rewards

void ButtonOfPoint::GetOneGold() {
    fPosition = Vec3(engine().input.pointerPosition(), 0);
    StartRoutine(CoinAnimation(kSingleCoinsFlown));
}

bool ButtonOfPoint::GetThreeGold() {
    try {
        DbUse use = CreateDataBase();
        DbTransaction transaction(*use, "the triple coins");
        GameDatabase::AddGold(*use, kTripleCoins);
        transaction.Commit();
    } catch (const std::exception& e) {
        std::string why = "cannot pay the triple coins of " + engine().activeScreenName() + ": " +
                          e.what() + "; trying again in a second";
        SaveFailures::Record(why); // a retry failing alike is not a second failure
        Log::Error(why);
        return false;
    }
    StartRoutine(CoinAnimation(kTripleCoinsFlown));
    return true;
}

DbUse ButtonOfPoint::CreateDataBase() {
    return DbUse(chapterDBPath, chapterDB);
}

void ButtonOfPoint::GoHome() {
    engine().LoadScreen(AdsManager::kHomeScreen);
}

Routine ButtonOfPoint::CoinAnimation(std::int32_t coinNumber) {
    if (GetItemObject* coins = GetItemObject::Instance(engine())) {
        coins->GetItem(coinNumber, Vec2(fPosition));
    } else {
        Log::Error("ButtonOfPoint on '" + object().name + "': screen '" +
                   engine().activeScreenName() + "' has no coin layer (GetItemObject)");
    }
    if (coinNumber == kSingleCoinsFlown) {
        co_await WaitSeconds(kHomeAfterSeconds);
        AdsManager::ShowInterstitialOrGoHome(engine(), adsManager.get());
    } else if (coinNumber == kTripleCoinsFlown) {
        co_await WaitSeconds(kHomeAfterSeconds);
        GoHome();
    }
}

} // namespace ph
