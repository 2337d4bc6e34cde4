#pragma once
// Small behaviours used by the engine-core tests.

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ph::test {

// Appends "<name>:<step>" to a shared journal for every engine step it gets.
class Recorder : public Behaviour {
    PH_COMPONENT(Recorder)
public:
    std::string label; // = object name when empty
    ObjectRef other;   // any reference, to check remapping
    int clicks = 0;
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    std::string Label() const { return label.empty() ? object().name : label; }
    void OnLoad() override { Journal().push_back(Label() + ":load"); }
    void OnStart() override { Journal().push_back(Label() + ":start"); }
    void OnUpdate() override { Journal().push_back(Label() + ":update"); }
    void Click() {
        ++clicks;
        Journal().push_back(Label() + ":click");
    }
};

// Throws "boom" from the step named by `in`: OnUpdate (by default), OnLoad or OnStart.
class Thrower : public Behaviour {
    PH_COMPONENT(Thrower)
public:
    std::string in = "OnUpdate";
    void OnLoad() override { ThrowIn("OnLoad"); }
    void OnStart() override { ThrowIn("OnStart"); }
    void OnUpdate() override { ThrowIn("OnUpdate"); }

private:
    void ThrowIn(const char* step) const {
        if (in == step) {
            throw std::runtime_error("boom");
        }
    }
};

inline void RegisterCoreTestTypes() {
    TypeRegistry::Register<Recorder>("Recorder")
        .Field("label", &Recorder::label)
        .Field("other", &Recorder::other)
        .Field("clicks", &Recorder::clicks)
        .Field("limited", &Recorder::clicks, 0, 100)
        .Action("Click", &Recorder::Click);
    TypeRegistry::Register<Thrower>("Thrower").Field("in", &Thrower::in);
}

} // namespace ph::test
