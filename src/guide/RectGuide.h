#pragma once
// Field and operation names are fixed by the game's design; do not rename.
//
// The rectangular hole of a guide mask (see GuideBase).

#include "guide/GuideBase.h"

namespace ph {

class RectGuide : public GuideBase {
    PH_COMPONENT(RectGuide)
public:
    RectGuide() = default;
};

} // namespace ph
