/*
 * Polls the panel's position each frame instead of being told of presses, so the look follows the
 * panel whichever button slid it.
 */
#include "home/TabLook.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace ph {

ScreenNeeds TabLook::Needs(const std::string&) const {
    ScreenNeeds needs;
    if (panelTag.empty()) {
        needs.missingSettings.push_back("panelTag");
    } else {
        needs.tags = {panelTag};
    }
    return needs;
}

void TabLook::OnStart() {
    panel_ = &engine().GetByTag(panelTag);
    picture_ = object().Get<Image>();
    label_ = object().GetFirstInChildren<Text>();
}

void TabLook::OnUpdate() {
    const SceneObject* panel = panel_.get();
    const UiRect* rect = panel ? panel->Get<UiRect>() : nullptr;
    // A missing panel, or one without a UiRect, counts as not shown, so the button goes plain.
    const int state = rect && rect->upperRightOffset.x == 0 ? 1 : 0;
    // state_ starts at -1, so the first frame differs from both 0 and 1 and sets the colours.
    if (state == state_) {
        return;
    }
    state_ = state;
    if (Image* picture = picture_.get()) {
        picture->color = state ? selectedColor : plainColor;
    }
    if (Text* label = label_.get()) {
        label->color = state ? selectedTextColor : plainTextColor;
    }
}

} // namespace ph
