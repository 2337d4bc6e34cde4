/*
 * Answers whether a screen point lies on the file button, and shows a passing hint when the page
 * has no file chooser. One flag, shared by all buttons, chooses between the two ways. The hint is
 * a routine that can overlap with itself when the button is tapped again.
 */
#include "home/ModelFileButton.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPointerEvents.h"
#include "platform/ui/UiVisual.h"

namespace ph {

namespace {
bool pageChoosesFiles = false;
}

void ModelFileButton::SetPageChoosesFiles(bool choose) {
    pageChoosesFiles = choose;
}

bool ModelFileButton::PageChoosesFiles() {
    return pageChoosesFiles;
}

bool ModelFileButton::At(Engine& engine, Vec2 screenPoint) {
    UiVisual* top = UiPointerEvents::Of(engine).HitTop(engine, screenPoint);
    // The nearest button from the graphic upwards takes the press.
    for (SceneObject* o = top ? &top->object() : nullptr; o; o = o->parent()) {
        // Disabled buttons are passed over. The first enabled one decides, even when the answer is
        // no.
        if (Button* button = o->Get<Button>(); button && button->enabled) {
            ModelFileButton* self = o->Get<ModelFileButton>();
            return button->interactable && self && self->enabled;
        }
    }
    return false;
}

void ModelFileButton::Press() {
    if (pageChoosesFiles) {
        return; // the page opened its file chooser during the tap
    }
    StartRoutine(ShowHint());
}

Routine ModelFileButton::ShowHint() {
    Text* label = object().GetFirstInChildren<Text>();
    if (!label) {
        co_return;
    }
    // Only the first of several overlapping hints saves the label; a later one would save the hint
    // text itself.
    if (hints_++ == 0) {
        label_ = label->text;
    }
    // With taps at 0 s and 3 s, the first routine wakes at 4 s, sees 2 instead of its 1 and
    // leaves; the second restores the label at 7 s.
    const int mine = hints_;
    label->text = kDropHint;
    co_await WaitSeconds(kHintSeconds);
    if (mine == hints_) {
        label->text = label_;
        hints_ = 0;
    }
}

} // namespace ph
