/*
 * Selects a palette button by finding its material, marking the model's slots and restyling the
 * buttons. The selection is stored in the scene's own colours, grey slots and a white label, and
 * the previous one is found and cleared by them.
 */
#include "colouring/ButtonX.h"

#include "colouring/ColouringNames.h"
#include "colouring/GameManager.h"
#include "platform/3d/MeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace ph {

namespace {

// The inner rectangle is the third UI rectangle of the button's hierarchy.
SceneObject* InnerRectangle(SceneObject& button) {
    auto rects = button.GetInChildren<UiRect>();
    // With fewer than three rectangles the result is null and Show leaves the inner scale alone.
    return rects.size() > 2 ? &rects[2]->object() : nullptr;
}

void Show(SceneObject& button, const Color& label, float scale, float innerScale) {
    if (Text* number = button.GetFirstInChildren<Text>()) {
        number->color = label;
    }
    button.transform.SetLocalScale(Vec3(scale));
    if (SceneObject* inner = InnerRectangle(button)) {
        inner->transform.SetLocalScale(Vec3(innerScale));
    }
}

} // namespace

ScreenNeeds ButtonX::Needs(const std::string&) const {
    ScreenNeeds needs;
    needs.tags = {ColouringNames::kGameManager};
    return needs;
}

void ButtonX::ColorObjectButton() {
    Engine& e = engine();
    gameManagerClass = &e.GetByTag(ColouringNames::kGameManager).Require<GameManager>();
    SceneObject& self = object();
    auto images = self.GetInChildren<Image>();
    colorOfButton = images.at(2)->color;
    countOfSameColors = 0;
    countOfSameColorsleft = 0;

    const std::vector<Color>& colours = gameManagerClass->allColors;
    std::size_t i = 0;
    // The index found here is also used for allMaterials, so the two lists must keep the same
    // order.
    while (i < colours.size() && !ColorExactlyEqual(colours[i], colorOfButton)) {
        ++i;
    }
    if (i == colours.size()) {
        throw std::runtime_error("palette button '" + self.name + "' has a colour " +
                                 ToString(colorOfButton) + " that is not in the palette");
    }
    colorToMaterial = gameManagerClass->allMaterials[i];

    ForEachLive(gameManagerClass->allMeshRenderer, [this](MeshRenderer& part) {
        for (Material& slot : part.materials) {
            // Slots are matched by material name because their present colour may be white, grey
            // or already painted.
            if (slot.name == colorToMaterial->name) {
                ++countOfSameColors;
                if (ColorMatch(slot.color, Color::White())) {
                    slot.color = Color::Grey();
                    ++countOfSameColorsleft;
                } else if (ColorMatch(slot.color, Color::Grey())) {
                    ++countOfSameColorsleft;
                }
            } else if (ColorMatch(slot.color, Color::Grey())) {
                slot.color = Color::White();
            }
        }
    });
    progressOfOneColor = 1.0f / static_cast<float>(countOfSameColors);
    // The fill is the painted share: with 8 slots and 6 left, it is 1 - 0.125 * 6 = 0.25.
    images.at(1)->SetFillAmount(1.0f -
                                progressOfOneColor * static_cast<float>(countOfSameColorsleft));

    // Runs before this button's own label turns white, otherwise the loop would reset the new
    // selection as well.
    for (SceneObject* button : e.FindAllByTag(ColouringNames::kColorButton)) {
        Text* number = button->GetFirstInChildren<Text>();
        if (number && ColorMatch(number->color, Color::White())) {
            Show(*button, Color::Black(), 1.0f, 1.0f);
        }
    }
    Show(self, Color::White(), kSelectedScale, kSelectedInnerScale);
}

} // namespace ph
