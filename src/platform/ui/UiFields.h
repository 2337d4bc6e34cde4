#pragma once
// Registration helpers for fields of the user-interface components that the
// plain member Field() cannot express: enumerations read by name, values that
// go through a setter, and name-to-number maps.

#include "platform/core/Component.h"
#include "platform/core/TypeRegistry.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ph::ui {

// A field parsed by `parse(component, json, context)`; it holds no references.
template <class C, class Parse>
void AddField(TypeInfo& info, const std::string& name, Parse parse) {
    info.fields.push_back({name,
                           [parse](Component& c, const nlohmann::json& v, LoadContext& ctx) {
                               parse(static_cast<C&>(c), v, ctx);
                           },
                           [](Component&, const IdMap&) {}});
}

// An enumeration given by one of its names (in the order of the enumerators,
// which start at 0) or by its integer value.
template <class E> using EnumNames = std::vector<std::pair<const char*, E>>;

template <class E>
E ParseEnum(const nlohmann::json& v, LoadContext& ctx, const EnumNames<E>& names) {
    if (v.is_number_integer()) {
        int i = v.get<int>();
        if (i < 0 || i >= static_cast<int>(names.size())) {
            ctx.Fail("value " + std::to_string(i) + " out of range");
        }
        return static_cast<E>(i);
    }
    if (v.is_string()) {
        for (auto& [name, value] : names) {
            if (v.get<std::string>() == name) {
                return value;
            }
        }
    }
    std::string known;
    for (auto& [name, value] : names) {
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    ctx.Fail("expected one of " + known);
}

template <class C, class E>
void AddEnumField(TypeInfo& info, const std::string& name, E C::*member, EnumNames<E> names) {
    AddField<C>(info, name, [member, names](C& c, const nlohmann::json& v, LoadContext& ctx) {
        c.*member = ParseEnum(v, ctx, names);
    });
}

// {"name": number, ...}
inline void ParseFloatMap(const nlohmann::json& v, std::map<std::string, float>& out,
                          LoadContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("expected {\"name\": number, ...}");
    }
    out.clear();
    for (auto& [key, value] : v.items()) {
        out[key] = detail::ReadFloat(value, ctx);
    }
}

} // namespace ph::ui
