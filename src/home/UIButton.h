#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The home screen's page and tab buttons: the home page ("Home") and the
// player's page ("MyCreation"), and on it the in-progress ("Incompleted") and
// completed ("Completed") tabs. A button slides its panels by one screen
// width (1080 canvas units) at once; a panel is on screen when the x of its
// upper-right offset is 0, and each action is ignored while its target is.

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

namespace ph {

class UIButton : public Behaviour {
    PH_COMPONENT(UIButton)
public:
    void OnStart() override;
    ScreenNeeds Needs(const std::string& screenName) const override;

    void MyCreationButton();
    void HomeButton();
    void CompletedButton();
    void INCompletedButton();

private:
    ObjectRef homeUI;
    ObjectRef myCreationUI;
    ObjectRef inCompletedUI;
    ObjectRef completedUI;
    float offSetScreem = 0;

    static float X(const ObjectRef& panel);
    void Slide(const ObjectRef& panel, float d);
};

} // namespace ph
