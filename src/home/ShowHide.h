#pragma once
// Shows and hides an object from button actions (a confirmation dialog, a
// panel): Show activates `target`, Hide deactivates it.

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

namespace ph {

class ShowHide : public Behaviour {
    PH_COMPONENT(ShowHide)
public:
    ScreenNeeds Needs(const std::string&) const override {
        ScreenNeeds needs;
        if (!target) {
            needs.missingSettings.push_back("target");
        }
        return needs;
    }
    void Show() { target->Activate(); }
    void Hide() { target->Deactivate(); }

    ObjectRef target; // setting: the object shown and hidden
};

} // namespace ph
