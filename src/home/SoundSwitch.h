#pragma once
// The settings panel's sound switch. A press (Toggle) turns the game's sound
// off or on at once and stores the choice under the key-value key "Sound"
// (int 1 on, 0 off; a missing key means on), which every later run follows
// (ApplyStored, at start). Off also stops what is sounding. The object's
// label (the first text below it) reads "Sound: on" / "Sound: off", and its
// knob (the child "Knob") sits at the right when on and at the left when off.
// The environment's silence (PAINTEDHERD_SILENT=1) is apart from this switch:
// it keeps the sound device closed whatever the switch says.

#include "platform/core/Behaviour.h"

namespace ph {

class SoundSwitch : public Behaviour {
    PH_COMPONENT(SoundSwitch)
public:
    static constexpr const char* kKey = "Sound";
    static constexpr const char* kKnob = "Knob";

    // Whether the stored choice is on (a missing key, or a value other than 0).
    static bool StoredOn();
    // Mutes the game's audio output unless the stored choice is on.
    static void ApplyStored();

    void OnStart() override;
    void Toggle();

private:
    void Show(bool on);
};

} // namespace ph
