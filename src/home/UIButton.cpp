#include "home/UIButton.h"

#include "home/PaidScenes.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

namespace ph {

ScreenNeeds UIButton::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {"Home", "MyCreation", "Incompleted", "Completed"};
    return needs;
}

void UIButton::OnStart() {
    Engine& e = engine();
    homeUI = &e.GetByTag("Home");
    myCreationUI = &e.GetByTag("MyCreation");
    inCompletedUI = &e.GetByTag("Incompleted");
    completedUI = &e.GetByTag("Completed");
    offSetScreem = kScreenWidthUnits;
}

float UIButton::X(const ObjectRef& panel) {
    return panel->Require<UiRect>().upperRightOffset.x;
}

void UIButton::Slide(const ObjectRef& panel, float d) {
    auto& rect = panel->Require<UiRect>();
    rect.upperRightOffset += Vec2(d, 0);
    rect.lowerLeftOffset += Vec2(d, 0);
}

void UIButton::MyCreationButton() {
    if (X(myCreationUI) != 0) {
        Slide(homeUI, -offSetScreem);
        Slide(myCreationUI, -offSetScreem);
    }
}

void UIButton::HomeButton() {
    if (X(homeUI) != 0) {
        Slide(homeUI, offSetScreem);
        Slide(myCreationUI, offSetScreem);
        if (X(inCompletedUI) == -offSetScreem) {
            Slide(completedUI, offSetScreem);
            Slide(inCompletedUI, offSetScreem);
        }
    }
}

void UIButton::CompletedButton() {
    if (X(completedUI) != 0) {
        Slide(completedUI, -offSetScreem);
        Slide(inCompletedUI, -offSetScreem);
    }
}

void UIButton::INCompletedButton() {
    if (X(inCompletedUI) != 0) {
        Slide(completedUI, offSetScreem);
        Slide(inCompletedUI, offSetScreem);
    }
}

} // namespace ph
