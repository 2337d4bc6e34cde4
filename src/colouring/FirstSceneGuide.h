#pragma once
// What the colouring scene asks of the first-run guide: on the guide's scene
// (GameDatabase::kGuideScene), once the palette is made, the guide's first
// step. The guide's component on the controller's object implements it, so
// the colouring scene never depends on the guide's code.

#include "colouring/ColouringNames.h"

namespace ph {

class FirstSceneGuide {
public:
    // The component the guide's scene carries on the controller's object.
    static constexpr const char* kTypeName = ColouringNames::kGuideComponent;

    virtual ~FirstSceneGuide() = default;
    // Shows the step-one overlay when the guide has not begun.
    virtual void GuildeStepOneLoad() = 0;
};

} // namespace ph
