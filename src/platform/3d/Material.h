#pragma once
// A material as a value: copying it gives an independent instance (each part's
// renderer holds its own copies). Besides its colour a material carries shader
// parameters by name, which renderers and behaviours read and set freely.

#include "platform/base/Math.h"
#include "platform/core/FieldCodec.h"

#include <map>
#include <string>

namespace ph {

class Material {
public:
    Material() = default;
    explicit Material(std::string materialName, Color materialColor = Color::White())
        : name(std::move(materialName)), color(materialColor) {}

    std::string name;
    Color color = Color::White(); // = white
    std::string shader = "Flat";  // = "Flat"
    std::map<std::string, float> floats;
    std::map<std::string, Vec4> vectors;

    // The named parameter, or `fallback` when it was never set.
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    Vec4 GetVector(const std::string& key, const Vec4& fallback = Vec4(0)) const;
    void SetFloat(const std::string& key, float value) { floats[key] = value; }
};

// Screen data: {"name": "Grass", "color": [r, g, b, a], "shader": "Flat",
// "floats": {"_Glossiness": 0.2}, "vectors": {"_Tint": [1, 1, 1, 1]}}; every key
// is optional.
template <> struct FieldCodec<Material> {
    static void Parse(const nlohmann::json& v, Material& out, LoadContext& ctx);
    static void Remap(Material&, const IdMap&) {}
};

} // namespace ph
