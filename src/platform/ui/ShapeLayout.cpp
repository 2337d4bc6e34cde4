/*
 * Writes one of two sets of field values into the components of its object, chosen by
 * Canvas::IsWide. Check tries out a set while the screen loads, OnLoad applies the matching one,
 * and OnUpdate compares the shape each time but writes only when it has changed. Components are
 * found by registered type name, and with several of one type only the first is set.
 */
#include "platform/ui/ShapeLayout.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"

namespace ph {

namespace {

// The object's first component registered under `type`, or null.
Component* ComponentNamed(const SceneObject& object, const std::string& type) {
    for (const auto& c : object.components()) {
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        if (info && info->name == type) {
            return c.get();
        }
    }
    return nullptr;
}

} // namespace

void ShapeLayout::Check(const nlohmann::json& settings, LoadContext& ctx) {
    if (!settings.is_object()) {
        ctx.Fail("expected {\"ComponentType\": {\"field\": value, ...}, ...}");
    }
    for (auto& [type, fields] : settings.items()) {
        const TypeInfo* info = TypeRegistry::Find(type);
        // A type without a create function is refused too, since the trial below needs an
        // instance.
        if (!info || !info->create) {
            ctx.Fail("unknown component type '" + type + "'");
        }
        if (!fields.is_object()) {
            ctx.Fail(type + ": expected {\"field\": value, ...}");
        }
        // Each value read once into a fresh component of the kind, so that a
        // bad one fails here rather than when the shape changes.
        std::unique_ptr<Component> trial = info->create();
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* field = info->FindField(name);
            if (!field) {
                ctx.Fail("unknown field " + type + "." + name);
            }
            // Extends the field path by type and field name, so that an error points at the exact
            // setting.
            LoadContext at{ctx.file, ctx.objectPath, ctx.field + "." + type + "." + name,
                           ctx.holder, nullptr};
            field->parse(*trial, value, at);
        }
        // Copied for the check below, which runs after this loop's variables are gone.
        std::string typeName = type;
        ctx.DeferCheck([typeName](const LoadContext& built) {
            if (built.holder && !ComponentNamed(*built.holder, typeName)) {
                built.Fail("the object has no " + typeName + " to set");
            }
        });
    }
}

void ShapeLayout::OnLoad() {
    Apply(true);
}

void ShapeLayout::OnUpdate() {
    Apply();
}

void ShapeLayout::Apply(bool always) {
    int shape = Canvas::IsWide(engine().screenSize) ? 1 : 0;
    // `applied_` starts at -1, which matches neither shape, so the first call gets through even
    // without `always`.
    if (shape == applied_ && !always) {
        return;
    }
    applied_ = shape;
    const nlohmann::json& settings = shape ? wide : narrow;
    for (auto& [type, fields] : settings.items()) {
        Component* target = ComponentNamed(object(), type);
        const TypeInfo* info = target ? TypeRegistry::FindFor(*target) : nullptr;
        if (!info) {
            continue; // checked at load
        }
        // Only listed fields are written, and only at this moment: what other code sets afterwards
        // stands until the next shape change or forced call.
        for (auto& [name, value] : fields.items()) {
            if (const FieldInfo* field = info->FindField(name)) {
                LoadContext ctx{"", object().Path(), type + "." + name, &object(), nullptr};
                field->parse(*target, value, ctx);
            }
        }
    }
}

} // namespace ph
