/*
 * Holds one process-wide table of component types, keyed by name, which registration fills and
 * lookups by name or by component read. A lookup hands out a pointer into the table; since map
 * nodes stay put, it holds while further types are added, until the table is cleared. No lock
 * guards the table here.
 */
#include "platform/core/TypeRegistry.h"

#include "platform/core/Component.h"

#include <algorithm>
#include <map>

namespace ph {

namespace {
std::map<std::string, TypeInfo>& Types() {
    static std::map<std::string, TypeInfo> types;
    return types;
}
} // namespace

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

const ActionInfo* TypeInfo::FindAction(const std::string& actionName) const {
    for (const ActionInfo& a : actions) {
        if (a.name == actionName) {
            return &a;
        }
    }
    return nullptr;
}

TypeInfo& TypeRegistry::Add(const std::string& name) {
    TypeInfo& info = Types()[name];
    // Resets the entry in place: a second registration of a name starts without the first one's
    // fields and actions, and pointers to the entry see the new contents.
    info = TypeInfo{};
    info.name = name;
    return info;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Component& component) {
    return Find(component.TypeName());
}

void TypeRegistry::RemapReferences(Component& component, const IdMap& map) {
    if (const TypeInfo* info = FindFor(component)) {
        for (const FieldInfo& field : info->fields) {
            field.remap(component, map);
        }
    }
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, info] : Types()) {
        names.push_back(name);
    }
    return names;
}

void TypeRegistry::Clear() {
    Types().clear();
}

} // namespace ph
