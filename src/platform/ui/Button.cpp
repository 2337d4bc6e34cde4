/*
 * Reads click bindings from screen data and runs them when a button is clicked. Parsing stores the
 * names and defers both the resolving of the target and a check that it offers the action. A click
 * then looks the action up again by name among the target's components and afterwards runs the
 * listeners added in code. The check and the click use the same test: a component counts if its
 * type name matches, or no type was given, and it has the action.
 */
#include "platform/ui/Button.h"

#include "platform/base/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"

namespace ph {

// [SECTION] Screen data: click bindings

void FieldCodec<ButtonBinding>::Parse(const nlohmann::json& v, ButtonBinding& out,
                                      LoadContext& ctx) {
    if (!v.is_object() || !v.contains("target") || !v.contains("action") ||
        !v["action"].is_string()) {
        ctx.Fail("expected {\"target\": reference, \"action\": \"Name\"} (optional \"component\")");
    }
    for (auto& [key, value] : v.items()) {
        if (key != "target" && key != "action" && key != "component") {
            ctx.Fail("unknown key '" + key + "' in a click binding");
        }
    }
    // Relies on Fail not returning: the action is read here without testing again that it exists
    // and is a string.
    out.action = v["action"].get<std::string>();
    if (v.contains("component")) {
        if (!v["component"].is_string()) {
            ctx.Fail("\"component\" must be a type name");
        }
        out.component = v["component"].get<std::string>();
    }
    ctx.DeferReference(v["target"], out.target);
    // Once the target is known, its behaviours must offer the action.
    ctx.DeferCheck([&out](const LoadContext& at) {
        // `out` is captured by reference, so the binding must stay at its address until this check
        // runs.
        SceneObject* target = out.target.get();
        if (!target) {
            return; // a null target is allowed in data; the click logs it
        }
        for (auto& c : target->components()) {
            if (!out.component.empty() && out.component != c->TypeName()) {
                continue;
            }
            const TypeInfo* info = TypeRegistry::FindFor(*c);
            if (info && info->FindAction(out.action)) {
                return;
            }
        }
        at.Fail("no " + (out.component.empty() ? std::string("component") : out.component) +
                " on '" + target->name + "' has the action '" + out.action + "'");
    });
}

// [SECTION] Clicks

void Button::Click() {
    // Tested once per click: an action that turns `interactable` off does not stop the bindings
    // and listeners after it.
    if (!enabled || !interactable) {
        return;
    }
    // Taken before anything runs, since later only the id can tell whether the button still
    // exists.
    std::uint64_t selfId = object().id();
    // Copies: an action may destroy this button or rebind its listeners.
    std::vector<ButtonBinding> bindings = onClick;
    std::vector<std::function<void()>> listeners = listeners_;
    for (const ButtonBinding& binding : bindings) {
        SceneObject* target = binding.target.get();
        if (!target) {
            Log::Error("button '" + object().name + "': the target of '" + binding.action +
                       "' is gone");
            continue;
        }
        bool ran = false;
        for (auto& c : target->components()) {
            if (!binding.component.empty() && binding.component != c->TypeName()) {
                continue;
            }
            const TypeInfo* info = TypeRegistry::FindFor(*c);
            const ActionInfo* action = info ? info->FindAction(binding.action) : nullptr;
            if (action) {
                action->invoke(*c);
                ran = true;
                // Only the first match runs. Leaving the loop at once also means the component
                // list, which the action may have changed, is not walked further.
                break;
            }
        }
        if (!ran) {
            Log::Error("button '" + object().name + "': no behaviour on '" + target->name +
                       "' has the action '" + binding.action + "'");
        }
    }
    for (auto& listener : listeners) {
        // An action or an earlier listener may have destroyed the button; the remaining listeners
        // are then dropped.
        if (!SceneObject::FindById(selfId)) {
            break;
        }
        listener();
    }
}

} // namespace ph
