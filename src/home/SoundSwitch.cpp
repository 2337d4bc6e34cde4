#include "home/SoundSwitch.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace ph {

namespace {
constexpr float kKnobTravel = 0.5f; // of the switch's width, left to right
}

bool SoundSwitch::StoredOn() {
    return KeyValueStore::GetInt(kKey, 1) != 0;
}

void SoundSwitch::ApplyStored() {
    AudioOutput::SetMuted(!StoredOn());
}

void SoundSwitch::OnStart() {
    // The store may have changed since the run began (erase all clears it).
    ApplyStored();
    Show(StoredOn());
}

void SoundSwitch::Toggle() {
    bool on = !StoredOn();
    if (!on) {
        // Through the output while it still plays: what sounds stops now.
        for (AudioSource* source : engine().FindComponents<AudioSource>(true)) {
            source->Stop();
        }
    }
    KeyValueStore::SetInt(kKey, on ? 1 : 0);
    AudioOutput::SetMuted(!on);
    Show(on);
}

void SoundSwitch::Show(bool on) {
    if (Text* label = object().GetFirstInChildren<Text>()) {
        label->text = on ? "Sound: on" : "Sound: off";
    }
    if (SceneObject* knob = object().FindChild(kKnob)) {
        if (UiRect* rect = knob->Get<UiRect>()) {
            float x = on ? kKnobTravel : 0;
            rect->lowerLeftAnchor.x = x;
            rect->upperRightAnchor.x = x + (1 - kKnobTravel);
        }
    }
}

} // namespace ph
