#pragma once
// What a behaviour needs its screen to supply: objects it finds by tag or by
// name at the moment of use, components beside it, settings it cannot do
// without. Behaviour::Needs declares them; the screen loader checks them once
// the screen is built, so a screen that lacks one fails to load with a message
// naming the behaviour and what is missing, instead of failing in play.
//
// A tag or name is supplied by any object of the screen or of its templates
// (behaviours clone templates, so their tags appear in play).

#include <functional>
#include <string>
#include <vector>

namespace ph {

class SceneObject;

struct ScreenNeeds {
    std::vector<std::string> tags;            // an object with each tag
    std::vector<std::string> names;           // an object with each name
    std::vector<std::string> components;      // type names of components on the same object
    std::vector<std::string> missingSettings; // settings found unset (field names)
    // Checks of what the built screen holds (its top-level objects, models
    // included): each returns "" when satisfied, else what is wrong.
    std::vector<std::function<std::string(const std::vector<const SceneObject*>& roots)>> checks;
};

} // namespace ph
