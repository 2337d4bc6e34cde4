#include "guide/NewUserGuilde.h"

#include "colouring/ButtonX.h"
#include "database/GameDatabase.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Physics.h"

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
    guildeStepOne = engine().Instantiate(*guildeUITemplateStepOne, engine().FindWithTag("Canvas"));
    KeyValueStore::SetInt(kKey, 1);
}

void NewUserGuilde::GuildeStepTwoLoad() {
    Engine& e = engine();
    for (SceneObject* button : e.FindObjectsWithTag("ColorButton")) {
        if (auto* x = button->Get<ButtonX>(); x && x->progressOfOneColor != 0) {
            clickedOrNot = true;
        }
    }
    if (Stage() == 1 && clickedOrNot) {
        if (guildeStepOne) {
            e.Destroy(guildeStepOne.get());
        }
        guildeStepTwo = e.Instantiate(*guildeUITemplateStepTwo, e.FindWithTag("Canvas"));
        KeyValueStore::SetInt(kKey, 2);
    }
}

void NewUserGuilde::EndGuilde() {
    Engine& e = engine();
    if (Stage() != 2 || !e.input.primaryPressedThisFrame()) {
        return;
    }
    Camera* camera = Camera::Main(e);
    RaycastHit hit;
    if (camera && Physics::Raycast(e, camera->ScreenPointToRay(e.input.pointerPosition()), hit)) {
        if (guildeStepTwo) {
            e.Destroy(guildeStepTwo.get());
        }
        KeyValueStore::SetInt(kKey, 3);
    }
}

} // namespace ph
