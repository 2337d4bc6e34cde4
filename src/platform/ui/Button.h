#pragma once
// A clickable UI control. Screen data binds its click to argument-less actions
// of behaviours by name ("onClick"); code adds listeners. A click runs the
// bound actions in order, then the listeners.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <functional>
#include <string>
#include <vector>

namespace ph {

struct ButtonBinding {
    ObjectRef target;      // object carrying the behaviour
    std::string component; // type name of the behaviour; "" = the first that has the action
    std::string action;    // registered action name
};

template <> struct FieldCodec<ButtonBinding> {
    static void Parse(const nlohmann::json& v, ButtonBinding& out, LoadContext& ctx);
    static void Remap(ButtonBinding& b, const IdMap& map) {
        FieldCodec<ObjectRef>::Remap(b.target, map);
    }
};

// A button's settings: what a clone of it copies.
class ButtonSettings : public Component {
public:
    bool interactable = true; // = true
    std::vector<ButtonBinding> onClick;

protected:
    ButtonSettings() = default;
};

class Button : public ButtonSettings {
    PH_COMPONENT(Button)
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // A simulated click: what a press and release on the button does.
    void Click();
    // Frames the button shows as pressed (drawing only).
    bool pressedVisual = false;

    Button() = default;
    // Clones copy the settings alone: code-added listeners belong to the
    // original, and the pressed look to the pointer that holds it.
    Button(const Button& other) : ButtonSettings(other) {}

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace ph
