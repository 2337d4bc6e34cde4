// Every game behaviour that screen data can name, with its fields and its
// button actions. The engine's components are registered in
// src/platform/EngineTypes.cpp.

#include "app/GameTypes.h"

#include "camera/CameraManager.h"
#include "colouring/ButtonX.h"
#include "colouring/CelebrationSound.h"
#include "colouring/GameManager.h"
#include "devtools/ClickCounter.h"
#include "devtools/DBTest.h"
#include "guide/NewUserGuilde.h"
#include "platform/EngineTypes.h"
#include "platform/core/TypeRegistry.h"
#include "rewards/AdsManager.h"
#include "rewards/ButtonOfPoint.h"
#include "rewards/GetItemObject.h"
#include "scene_exit/BackStartScene.h"

namespace ph {

void RegisterGameTypes() {
    RegisterEngineTypes();

    // [SECTION] Colouring scene
    TypeRegistry::Register<GameManager>("GameManager")
        .Field("mainCanvas", &GameManager::mainCanvas)
        .Field("tipsCanvas", &GameManager::tipsCanvas)
        .Field("directionalLight", &GameManager::directionalLight)
        .Field("celebrationParticle", &GameManager::celebrationParticle)
        .Field("mainCamera", &GameManager::mainCamera)
        .Field("buttonTemplate", &GameManager::buttonTemplate)
        .Field("adsObjectTemplate", &GameManager::adsObjectTemplate);
    TypeRegistry::Register<ButtonX>("ButtonX").Action("ColorObjectButton",
                                                      &ButtonX::ColorObjectButton);

    // [SECTION] Camera
    TypeRegistry::Register<CameraManager>("CameraManager");
    TypeRegistry::Register<CelebrationSound>("CelebrationSound");

    // [SECTION] Rewards and adverts
    TypeRegistry::Register<AdsManager>("AdsManager");
    TypeRegistry::Register<ButtonOfPoint>("ButtonOfPoint")
        .Field("pointUIImage", &ButtonOfPoint::pointUIImage)
        .Action("WatchAdToGetTip", &ButtonOfPoint::WatchAdToGetTip)
        .Action("WatchAdToGetThreeTimeCoins", &ButtonOfPoint::WatchAdToGetThreeTimeCoins)
        .Action("GetOneGold", &ButtonOfPoint::GetOneGold);
    TypeRegistry::Register<GetItemObject>("GetItemObject")
        .Field("lastPostionTrans", &GetItemObject::lastPostionTrans)
        .Field("itemObject", &GetItemObject::itemObject);

    // [SECTION] Leaving a scene
    TypeRegistry::Register<BackStartScene>("BackStartScene")
        .Action("BackHome", &BackStartScene::BackHome);

    // [SECTION] Guide
    TypeRegistry::Register<NewUserGuilde>("NewUserGuilde")
        .Field("guildeUITemplateStepOne", &NewUserGuilde::guildeUITemplateStepOne)
        .Field("guildeUITemplateStepTwo", &NewUserGuilde::guildeUITemplateStepTwo);

    // [SECTION] Developer tools
    TypeRegistry::Register<ClickCounter>("ClickCounter")
        .Field("count", &ClickCounter::count)
        .Action("Increment", &ClickCounter::Increment);
    TypeRegistry::Register<DBTest>("DBTest")
        .Action("CreateDataBase", &DBTest::CreateDataBase)
        .Action("CreateTable", &DBTest::CreateTable)
        .Action("InsertData", &DBTest::InsertData)
        .Action("UpdateData", &DBTest::UpdateData)
        .Action("DeleteData", &DBTest::DeleteData)
        .Action("DeleteAllData", &DBTest::DeleteAllData)
        .Action("FindData", &DBTest::FindData)
        .Action("SeleteData", &DBTest::SeleteData);
}

} // namespace ph
