#pragma once
// How a field type is read from screen data and how its references follow a
// clone. Add a specialisation of FieldCodec<T> beside any new field type.

#include "platform/base/Math.h"
#include "platform/core/ObjectRef.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ph {

class SceneObject;
class ScreenLoader;

using IdMap = std::unordered_map<std::uint64_t, std::uint64_t>;

// Malformed screen data; the message names file, object and field.
class ScreenDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a value is being read, for error messages and deferred references.
struct LoadContext {
    std::string file;       // screen or template file, relative to the assets directory
    std::string objectPath; // "Canvas/Panel"
    std::string field;      // "Image.color"
    SceneObject* holder = nullptr;
    ScreenLoader* loader = nullptr;

    [[noreturn]] void Fail(const std::string& what) const;
    // Resolves a reference ({"ref": path} / {"template": name} / null) once the
    // whole screen is built.
    void DeferReference(const nlohmann::json& value, ObjectRef& target);
    // Runs `check` once every reference of the screen is resolved; it reports a
    // problem with Fail() on the context it is given.
    void DeferCheck(std::function<void(const LoadContext&)> check);
};

template <class T, class Enable = void> struct FieldCodec; // unknown field type: no codec

namespace detail {
float ReadFloat(const nlohmann::json& v, LoadContext& ctx);
} // namespace detail

template <> struct FieldCodec<bool> {
    static void Parse(const nlohmann::json& v, bool& out, LoadContext& ctx) {
        if (!v.is_boolean()) {
            ctx.Fail("expected true or false");
        }
        out = v.get<bool>();
    }
    static void Remap(bool&, const IdMap&) {}
};

// Integers: a value the field's type cannot hold fails, never truncated.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Parse(const nlohmann::json& v, T& out, LoadContext& ctx) {
        if (!v.is_number_integer()) {
            ctx.Fail("expected an integer");
        }
        bool fits = v.is_number_unsigned()
                        ? v.get<std::uint64_t>() <=
                              static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                        : v.get<std::int64_t>() >=
                                  static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                              (std::numeric_limits<T>::max() >
                                   static_cast<std::make_unsigned_t<T>>(INT64_MAX) ||
                               v.get<std::int64_t>() <=
                                   static_cast<std::int64_t>(std::numeric_limits<T>::max()));
        if (!fits) {
            ctx.Fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) +
                     " to " + std::to_string(std::numeric_limits<T>::max()) + ", not " + v.dump());
        }
        out = v.get<T>();
    }
    static void Remap(T&, const IdMap&) {}
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Parse(const nlohmann::json& v, T& out, LoadContext& ctx) {
        int value = 0;
        FieldCodec<int>::Parse(v, value, ctx);
        out = static_cast<T>(value);
    }
    static void Remap(T&, const IdMap&) {}
};

template <> struct FieldCodec<float> {
    static void Parse(const nlohmann::json& v, float& out, LoadContext& ctx) {
        out = detail::ReadFloat(v, ctx);
    }
    static void Remap(float&, const IdMap&) {}
};

template <> struct FieldCodec<std::string> {
    static void Parse(const nlohmann::json& v, std::string& out, LoadContext& ctx) {
        if (!v.is_string()) {
            ctx.Fail("expected a string");
        }
        out = v.get<std::string>();
    }
    static void Remap(std::string&, const IdMap&) {}
};

template <> struct FieldCodec<Vec2> {
    static void Parse(const nlohmann::json& v, Vec2& out, LoadContext& ctx);
    static void Remap(Vec2&, const IdMap&) {}
};
template <> struct FieldCodec<Vec3> {
    static void Parse(const nlohmann::json& v, Vec3& out, LoadContext& ctx);
    static void Remap(Vec3&, const IdMap&) {}
};
template <> struct FieldCodec<Vec4> {
    static void Parse(const nlohmann::json& v, Vec4& out, LoadContext& ctx);
    static void Remap(Vec4&, const IdMap&) {}
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> {
    static void Parse(const nlohmann::json& v, Color& out, LoadContext& ctx);
    static void Remap(Color&, const IdMap&) {}
};
// Rotations: Euler angles in degrees [x, y, z].
template <> struct FieldCodec<Quat> {
    static void Parse(const nlohmann::json& v, Quat& out, LoadContext& ctx);
    static void Remap(Quat&, const IdMap&) {}
};

// References: {"ref": "Canvas/Panel"} (from the top level), {"ref": "."} (the
// object holding the component), {"ref": "./Child"} or {"ref": "../Sibling"}
// (relative to it), {"template": "ButtonTemplate"} (a template of the screen,
// or "Template/Child"), or null for none.
template <> struct FieldCodec<ObjectRef> {
    static void Parse(const nlohmann::json& v, ObjectRef& out, LoadContext& ctx) {
        ctx.DeferReference(v, out);
    }
    static void Remap(ObjectRef& ref, const IdMap& map) {
        auto it = map.find(ref.id());
        if (it != map.end()) {
            ref.SetId(it->second);
        }
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Parse(const nlohmann::json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) {
            ctx.Fail("expected an array");
        }
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            FieldCodec<T>::Parse(v[i], out[i], ctx);
        }
    }
    static void Remap(std::vector<T>& values, const IdMap& map) {
        for (T& value : values) {
            FieldCodec<T>::Remap(value, map);
        }
    }
};

} // namespace ph
