#pragma once
// The celebration's sound: plays the AudioSource beside it once, on the first
// frame on which the colouring controller (GameManager) is celebrating. It
// sits in the celebration template that the controller clones on start; its
// AudioSource is set not to play on load.

#include "platform/core/Behaviour.h"

namespace ph {

class CelebrationSound : public Behaviour {
    PH_COMPONENT(CelebrationSound)
public:
    void OnUpdate() override;

    bool played = false; // = false; set once the sound has been started
};

} // namespace ph
