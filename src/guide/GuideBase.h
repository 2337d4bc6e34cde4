#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// Base of the hole shapes of a guide overlay's mask (RectGuide, CircleGuide):
// they sit beside the GuideController on the mask object and do nothing while
// the controller gives them no target.

#include "platform/core/Behaviour.h"

namespace ph {

class GuideBase : public Behaviour {
protected:
    GuideBase() = default;
    GuideBase(const GuideBase& other) : Behaviour(other) {}
};

} // namespace ph
