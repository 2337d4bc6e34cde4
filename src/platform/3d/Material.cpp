/*
 * Looks up shader parameters by name and builds a whole material from screen JSON. Parsing fills
 * the same two maps the lookups read; a lookup uses find, which inserts nothing, so a missing name
 * yields the caller's fallback and stays missing.
 */
#include "platform/3d/Material.h"

namespace ph {

float Material::GetFloat(const std::string& key, float fallback) const {
    auto it = floats.find(key);
    return it == floats.end() ? fallback : it->second;
}

Vec4 Material::GetVector(const std::string& key, const Vec4& fallback) const {
    auto it = vectors.find(key);
    return it == vectors.end() ? fallback : it->second;
}

void FieldCodec<Material>::Parse(const nlohmann::json& v, Material& out, LoadContext& ctx) {
    if (!v.is_object()) {
        ctx.Fail("expected a material object {\"name\", \"color\", \"shader\", \"floats\", "
                 "\"vectors\"}");
    }
    // Starts from the defaults, so a key left out gives white or "Flat" rather than what `out`
    // held.
    Material material;
    for (auto& [key, value] : v.items()) {
        if (key == "name") {
            FieldCodec<std::string>::Parse(value, material.name, ctx);
        } else if (key == "color") {
            FieldCodec<Color>::Parse(value, material.color, ctx);
        } else if (key == "shader") {
            FieldCodec<std::string>::Parse(value, material.shader, ctx);
        } else if (key == "floats" || key == "vectors") {
            if (!value.is_object()) {
                ctx.Fail("material " + key + ": expected an object of named values");
            }
            for (auto& [param, number] : value.items()) {
                if (key == "floats") {
                    // operator[] creates the entry and the codec fills it in place:
                    // {"_Glossiness": 0.2} ends as floats["_Glossiness"] == 0.2.
                    FieldCodec<float>::Parse(number, material.floats[param], ctx);
                } else {
                    FieldCodec<Vec4>::Parse(number, material.vectors[param], ctx);
                }
            }
        } else {
            ctx.Fail("unknown material key '" + key +
                     "' (expected name, color, shader, floats, vectors)");
        }
    }
    // Replaces `out` whole: parameters it held before are dropped, not merged.
    out = std::move(material);
}

} // namespace ph
