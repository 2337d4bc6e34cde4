/*
 * Moves between pages by sliding panels sideways one canvas width at a time; a panel whose
 * upper-right x offset is 0 is the one on screen. Home and My Creation move as a pair, and so do
 * the completed and incompleted lists. OnStart must run before any press, since it finds the
 * panels and sets the width.
 */
#include "home/UIButton.h"

#include "home/HomeNames.h"
#include "home/PaidScenes.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace ph {

ScreenNeeds UIButton::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {HomeNames::kHomePage, HomeNames::kMyCreation, HomeNames::kIncompleted,
                  HomeNames::kCompleted};
    return needs;
}

void UIButton::OnStart() {
    Engine& e = engine();
    homeUI = &e.GetByTag(HomeNames::kHomePage);
    myCreationUI = &e.GetByTag(HomeNames::kMyCreation);
    inCompletedUI = &e.GetByTag(HomeNames::kIncompleted);
    completedUI = &e.GetByTag(HomeNames::kCompleted);
    offSetScreem = Canvas::kReferenceWidth;
}

float UIButton::X(const ObjectRef& panel) {
    return panel->Require<UiRect>().upperRightOffset.x;
}

void UIButton::Slide(const ObjectRef& panel, float d) {
    panel->Require<UiRect>().Slide(d);
}

void UIButton::MyCreationButton() {
    // An offset of 0 means the page is already shown; sliding again would push it off screen.
    if (X(myCreationUI) != 0) {
        Slide(homeUI, -offSetScreem);
        Slide(myCreationUI, -offSetScreem);
    }
}

void UIButton::HomeButton() {
    if (X(homeUI) != 0) {
        Slide(homeUI, offSetScreem);
        Slide(myCreationUI, offSetScreem);
        // The incompleted list at minus one width means the completed one is showing. Both go
        // back, so My Creation next opens on the incompleted list.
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
