#pragma once
// The scene side of the first-run guide, on the colouring controller's object.
// Its progress is the key "GuildeFinishOrNot": 0 not begun, 1 step one shown
// (pick a colour), 2 step two shown (tap the model), 3 finished. The key only
// grows; each stage is shown once.

#include "colouring/FirstSceneGuide.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

#include <vector>

namespace ph {

class NewUserGuilde : public Behaviour, public FirstSceneGuide {
    // Field and operation names are fixed by the game's design; do not rename.
    PH_COMPONENT(NewUserGuilde)
public:
    void OnUpdate() override;

    // Shows the step-one overlay when the guide has not begun (the colouring
    // controller calls it on "Scene1" after making the palette).
    void GuildeStepOneLoad() override;
    // Each frame: once a palette colour has been picked at stage 1, swaps the
    // step-one overlay for step two.
    void GuildeStepTwoLoad();
    // Each frame after step two: at stage 2, a press whose ray hits the model
    // ends the guide.
    void EndGuilde();

    ObjectRef guildeUITemplateStepOne; // setting: template of the step-one overlay
    ObjectRef guildeStepOne;           // the step-one overlay shown, if any
    ObjectRef guildeUITemplateStepTwo; // setting: template of the step-two overlay
    ObjectRef guildeStepTwo;           // the step-two overlay shown, if any
    bool clickedOrNot = false;         // a palette colour was picked during this visit

    static int Stage();

private:
    std::vector<SceneObject*> palette_; // scratch of each frame's look at the palette
};

} // namespace ph
