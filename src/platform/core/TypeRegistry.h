#pragma once
// One registry of every component type that screen data can create: its name,
// its fields (parsed from screen data, remapped when a template is cloned) and
// its argument-less actions (bound to buttons by name). The registrations live
// in one place: EngineTypes.cpp for the engine's own components and the game's
// type list for its behaviours.

#include "platform/core/FieldCodec.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace ph {

class Component;

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> parse;
    std::function<void(Component&, const IdMap&)> remap;
};

struct ActionInfo {
    std::string name;
    std::function<void(Component&)> invoke;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;

    template <class C, class M> TypeInfo& Field(const std::string& fieldName, M C::*member) {
        fields.push_back({fieldName,
                          [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
                              FieldCodec<M>::Parse(value, static_cast<C&>(c).*member, ctx);
                          },
                          [member](Component& c, const IdMap& map) {
                              FieldCodec<M>::Remap(static_cast<C&>(c).*member, map);
                          }});
        return *this;
    }
    // An integer field that screen data may set only within [low, high]
    // (counts that size allocations); a value outside fails the load.
    template <class C, class M>
    TypeInfo& Field(const std::string& fieldName, M C::*member, M low, M high) {
        static_assert(std::is_integral_v<M>, "a ranged field is an integer");
        fields.push_back(
            {fieldName,
             [member, low, high](Component& c, const nlohmann::json& value, LoadContext& ctx) {
                 M parsed{};
                 FieldCodec<M>::Parse(value, parsed, ctx);
                 if (parsed < low || parsed > high) {
                     ctx.Fail(std::to_string(parsed) + " is outside the range " +
                              std::to_string(low) + " to " + std::to_string(high));
                 }
                 static_cast<C&>(c).*member = parsed;
             },
             [](Component&, const IdMap&) {}});
        return *this;
    }
    template <class C> TypeInfo& Action(const std::string& actionName, void (C::*function)()) {
        actions.push_back(
            {actionName, [function](Component& c) { (static_cast<C&>(c).*function)(); }});
        return *this;
    }

    const FieldInfo* FindField(const std::string& fieldName) const;
    const ActionInfo* FindAction(const std::string& actionName) const;
};

class TypeRegistry {
public:
    // Registers T under `name` (T must be default-constructible). Registering a
    // name twice replaces the first registration.
    template <class T> static TypeInfo& Register(const std::string& name) {
        TypeInfo& info = Add(name);
        info.create = [] { return std::make_unique<T>(); };
        return info;
    }
    static const TypeInfo* Find(const std::string& name);
    // The registration of a component's own type (by its TypeName()).
    static const TypeInfo* FindFor(const Component& component);
    // Points every registered reference field of the component at the clone's
    // objects where the map has them.
    static void RemapReferences(Component& component, const IdMap& map);
    static std::vector<std::string> Names();
    // Forgets every registered type (the test harness registers them anew).
    static void Clear();

private:
    static TypeInfo& Add(const std::string& name);
};

} // namespace ph
