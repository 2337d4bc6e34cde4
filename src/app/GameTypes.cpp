// Every game behaviour that screen data can name, with its fields and its
// button actions. The engine's components are registered in
// src/platform/EngineTypes.cpp.

#include "app/GameTypes.h"

#include "camera/CameraManager.h"
#include "colouring/Backdrop.h"
#include "colouring/ButtonX.h"
#include "colouring/CelebrationSound.h"
#include "colouring/FindView.h"
#include "colouring/FinishedView.h"
#include "colouring/GameManager.h"
#include "colouring/PaletteCues.h"
#include "colouring/WalletText.h"
#include "devtools/ClickCounter.h"
#include "devtools/DBTest.h"
#include "guide/CircleGuide.h"
#include "guide/GuideController.h"
#include "guide/NewUserGuilde.h"
#include "guide/RectGuide.h"
#include "home/LoadScenes.h"
#include "home/ModelFileButton.h"
#include "home/ShowHide.h"
#include "home/SoundSwitch.h"
#include "home/TabLook.h"
#include "home/UIButton.h"
#include "home/UIManager.h"
#include "importing/ImportNotes.h"
#include "platform/EngineTypes.h"
#include "platform/core/TypeRegistry.h"
#include "rewards/AdsManager.h"
#include "rewards/ButtonOfPoint.h"
#include "rewards/GetItemObject.h"
#include "scene_exit/BackStartScene.h"

namespace ph {

// Ties the strings used in screen data to C++ classes, and through the chained Field and Action
// calls to their members. Each string here equals the C++ name, but only the member pointer is
// checked by the compiler: renaming a member breaks the build, while a changed string shows up
// only with data that uses the old one. Names belong to their type, so adsObjectTemplate can stand
// under both GameManager and UIManager, each bound to its own member. Members must be accessible
// from this free function.
void RegisterGameTypes() {
    // Brings in the engine's components too, so a single call covers both layers.
    // Launcher::Prepare makes that call before the first screen is opened, when the names have to
    // be known.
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
    // An action without a field: data can wire a button to it but has no value to set on it.
    TypeRegistry::Register<ButtonX>("ButtonX").Action("ColorObjectButton",
                                                      &ButtonX::ColorObjectButton);
    // Registered by name alone, so data can name the behaviour but finds no field to set and no
    // action to call.
    TypeRegistry::Register<CelebrationSound>("CelebrationSound");
    TypeRegistry::Register<WalletText>("WalletText");
    TypeRegistry::Register<Backdrop>("Backdrop")
        .Field("backgroundColor", &Backdrop::backgroundColor);
    // Two actions on one type, so separate buttons can use the same behaviour and differ only in
    // the action they name.
    TypeRegistry::Register<FindView>("FindView")
        .Action("FindPart", &FindView::FindPart)
        .Action("FitView", &FindView::FitView);
    TypeRegistry::Register<PaletteCues>("PaletteCues");
    TypeRegistry::Register<FinishedView>("FinishedView")
        .Action("ViewHerd", &FinishedView::ViewHerd);

    // [SECTION] Camera
    TypeRegistry::Register<CameraManager>("CameraManager");

    // [SECTION] Home screen
    TypeRegistry::Register<UIManager>("UIManager")
        .Field("imageOfTemplate", &UIManager::imageOfTemplate)
        .Field("coinImageIcon", &UIManager::coinImageIcon)
        .Field("adsObjectTemplate", &UIManager::adsObjectTemplate)
        .Field("enterGuildeTemplate", &UIManager::enterGuildeTemplate)
        .Action("SettingButton", &UIManager::SettingButton)
        .Action("CloseSetting", &UIManager::CloseSetting)
        .Action("DeleteAllDataButton", &UIManager::DeleteAllDataButton)
        .Action("TimeRewardButton", &UIManager::TimeRewardButton)
        .Action("CloseTimeReward", &UIManager::CloseTimeReward)
        .Action("GetTimeReward", &UIManager::GetTimeReward)
        .Action("WatchAdsToGetTimeReward", &UIManager::WatchAdsToGetTimeReward);
    // The action string alone decides what a button does here. CompletedButton and
    // INCompletedButton are close in spelling, so keep each string beside its own member pointer
    // when editing.
    TypeRegistry::Register<UIButton>("UIButton")
        .Action("MyCreationButton", &UIButton::MyCreationButton)
        .Action("HomeButton", &UIButton::HomeButton)
        .Action("CompletedButton", &UIButton::CompletedButton)
        .Action("INCompletedButton", &UIButton::INCompletedButton);
    TypeRegistry::Register<LoadScenes>("LoadScenes")
        .Action("ClickImageLoadScenes", &LoadScenes::ClickImageLoadScenes);
    // Fields only, no action: a different look for a tab is a change of screen data, not of this
    // entry.
    TypeRegistry::Register<TabLook>("TabLook")
        .Field("panelTag", &TabLook::panelTag)
        .Field("selectedColor", &TabLook::selectedColor)
        .Field("plainColor", &TabLook::plainColor)
        .Field("selectedTextColor", &TabLook::selectedTextColor)
        .Field("plainTextColor", &TabLook::plainTextColor);
    TypeRegistry::Register<ImportNotes>("ImportNotes")
        .Field("scene", &ImportNotes::scene)
        .Action("Close", &ImportNotes::Close);
    // The target comes from data, so the same class serves whatever object a screen wants shown or
    // hidden.
    TypeRegistry::Register<ShowHide>("ShowHide")
        .Field("target", &ShowHide::target)
        .Action("Show", &ShowHide::Show)
        .Action("Hide", &ShowHide::Hide);
    // There is no field for the sound state, because the stored choice is applied by
    // SoundSwitch::ApplyStored in Launcher::Prepare, before a screen can make a sound.
    TypeRegistry::Register<SoundSwitch>("SoundSwitch").Action("Toggle", &SoundSwitch::Toggle);
    // Whether the page chooses the file is not set through data: it is a process-wide switch,
    // SetPageChoosesFiles, which ResetGameServices turns off.
    TypeRegistry::Register<ModelFileButton>("ModelFileButton")
        .Action("Press", &ModelFileButton::Press);

    // [SECTION] Rewards and adverts
    TypeRegistry::Register<AdsManager>("AdsManager");
    TypeRegistry::Register<ButtonOfPoint>("ButtonOfPoint")
        .Field("pointUIImage", &ButtonOfPoint::pointUIImage)
        .Action("WatchAdToGetTip", &ButtonOfPoint::WatchAdToGetTip)
        .Action("WatchAdToGetThreeTimeCoins", &ButtonOfPoint::WatchAdToGetThreeTimeCoins)
        .Action("GetOneGold", &ButtonOfPoint::GetOneGold);
    // Field strings must match the screen data letter for letter, lastPostionTrans included, so a
    // new spelling has to be made in both places.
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
    // Both materials are fields of the controller; RectGuide and CircleGuide below have none, so
    // data can supply them only here.
    TypeRegistry::Register<GuideController>("GuideController")
        .Field("rectMat", &GuideController::rectMat)
        .Field("circleMat", &GuideController::circleMat);
    TypeRegistry::Register<RectGuide>("RectGuide");
    TypeRegistry::Register<CircleGuide>("CircleGuide");

    // [SECTION] Developer tools
    TypeRegistry::Register<ClickCounter>("ClickCounter")
        .Field("count", &ClickCounter::count)
        .Action("Increment", &ClickCounter::Increment);
    // DeleteData and SeleteData differ only in their first letter and are separate actions, so
    // check which one a button names before touching either.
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
