/*
 * Moves the player through the first-run guide, with the stage held in the key-value store and
 * read afresh by each step. Step one waits for an outside call, while step two and the ending are
 * polled every frame. Each step changes its overlays first and then stores the next stage, which
 * stops it from acting again.
 */
#include "guide/NewUserGuilde.h"

#include "colouring/ButtonX.h"
#include "colouring/ColouringNames.h"
#include "database/GameDatabase.h"
#include "guide/GuideNames.h"
#include "platform/3d/Camera.h"
#include "platform/3d/RayCast.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"

namespace ph {

namespace {
const std::string kKey(GameDatabase::kGuideKey);
} // namespace

int NewUserGuilde::Stage() {
    return KeyValueStore::GetInt(kKey, 0);
}

void NewUserGuilde::OnUpdate() {
    GuildeStepTwoLoad();
    EndGuilde();
}

void NewUserGuilde::GuildeStepOneLoad() {
    if (Stage() != 0) {
        return;
    }
    guildeStepOne =
        engine().Clone(*guildeUITemplateStepOne, engine().FindByTag(GuideNames::kCanvas));
    KeyValueStore::SetInt(kKey, 1);
}

void NewUserGuilde::GuildeStepTwoLoad() {
    Engine& e = engine();
    e.FindAllByTag(ColouringNames::kColorButton, palette_);
    for (SceneObject* button : palette_) {
        if (auto* x = button->Get<ButtonX>(); x && x->progressOfOneColor != 0) {
            clickedOrNot = true;
        }
    }
    // The flag is not cleared here, so progress seen at an earlier stage still counts once the
    // stage is 1.
    if (Stage() == 1 && clickedOrNot) {
        if (guildeStepOne) {
            e.Destroy(guildeStepOne.get());
        }
        guildeStepTwo = e.Clone(*guildeUITemplateStepTwo, e.FindByTag(GuideNames::kCanvas));
        KeyValueStore::SetInt(kKey, 2);
    }
}

void NewUserGuilde::EndGuilde() {
    Engine& e = engine();
    if (Stage() != 2 || !e.input.primaryPressedThisFrame()) {
        return;
    }
    Camera* camera = Camera::Main(e);
    RayHit hit;
    // Without a main camera, or when the ray hits nothing, the stage stays 2 and a later press
    // tries again.
    if (camera && CastRay(e, camera->ScreenPointToRay(e.input.pointerPosition()), hit)) {
        if (guildeStepTwo) {
            e.Destroy(guildeStepTwo.get());
        }
        KeyValueStore::SetInt(kKey, 3);
    }
}

} // namespace ph
