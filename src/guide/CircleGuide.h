#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The circular hole of a guide mask (see GuideBase).

#include "guide/GuideBase.h"

namespace ph {

class CircleGuide : public GuideBase {
    PH_COMPONENT(CircleGuide)
public:
    CircleGuide() = default;
};

} // namespace ph
