#pragma once
// Settings of the components on its object that follow the screen's shape,
// so that one screen serves portrait phones, tablets and landscape windows:
// `narrow` holds while the screen is 3:4 or narrower, `wide` on a wider one
// (Canvas::IsWide). Each is screen data for the object's own components,
//
//   {"type": "ShapeLayout",
//    "narrow": {"UiRect": {"lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 0]}},
//    "wide":   {"UiRect": {"lowerLeftAnchor": [1, 0], "upperRightAnchor": [1, 1]},
//               "ScrollView": {"horizontal": false, "vertical": true}}}
//
// read by the components' own field readers: a component type the object
// lacks, an unknown field or a bad value fails the screen's load, naming file,
// object and field. References cannot be given here. The settings of the
// screen's shape are applied when the object loads and again whenever the
// shape changes (a window resized); a field that only one of the two names
// keeps whatever it had when the shape changes.

#include "platform/core/Behaviour.h"
#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

namespace ph {

class ShapeLayout : public Behaviour {
    PH_COMPONENT(ShapeLayout)
public:
    nlohmann::json narrow = nlohmann::json::object(); // = {}
    nlohmann::json wide = nlohmann::json::object();   // = {}

    // Checks one of the two settings while the screen loads (through `ctx`);
    // the components are checked once the object is built.
    static void Check(const nlohmann::json& settings, LoadContext& ctx);

    void OnLoad() override;
    void OnUpdate() override;
    // Applies the settings of the current shape now (when it changed, unless `always`).
    void Apply(bool always = false);
    // Which settings hold: 1 wide, 0 narrow, -1 none yet.
    int applied() const { return applied_; }

private:
    int applied_ = -1;
};

} // namespace ph
