#pragma once
// Small behaviours used by the engine-core tests.

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"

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

// Throws from OnUpdate.
class Thrower : public Behaviour {
    PH_COMPONENT(Thrower)
public:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

inline void RegisterCoreTestTypes() {
    TypeRegistry::Register<Recorder>("Recorder")
        .Field("label", &Recorder::label)
        .Field("other", &Recorder::other)
        .Field("clicks", &Recorder::clicks)
        .Field("limited", &Recorder::clicks, 0, 100)
        .Action("Click", &Recorder::Click);
    TypeRegistry::Register<Thrower>("Thrower");
}

} // namespace ph::test
