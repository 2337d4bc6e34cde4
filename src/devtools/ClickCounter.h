#pragma once
// The sample screen's counter: each press of its button adds one, shows the
// count in the object's text label and logs it.

#include "platform/core/Behaviour.h"

namespace ph {

class ClickCounter : public Behaviour {
    PH_COMPONENT(ClickCounter)
public:
    void Increment();
    int count = 0; // = 0
};

} // namespace ph
