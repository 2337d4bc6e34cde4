/*
 * Turns JSON values from loaded data into floats, vectors, colours and rotations. Every number
 * goes through one range-checked reader, and fixed-length arrays share one helper on top of it.
 * Bad input is reported through the LoadContext, and the code after each check relies on Fail not
 * returning.
 */
#include "platform/core/FieldCodec.h"

#include <cmath>
#include <limits>

namespace ph {

// [SECTION] Numbers

namespace detail {
float ReadFloat(const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_number()) {
        ctx.Fail("expected a number");
    }
    double value = v.get<double>();
    // The negated comparison also catches NaN, which compares false with everything. A value such
    // as 1e39 must stop here because converting an out-of-range double to float is undefined.
    if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        ctx.Fail("expected a number within the float range, not " + v.dump());
    }
    return static_cast<float>(value);
}
} // namespace detail

namespace {
// `out` must point at the first of `count` adjacent floats. Elements before a bad one have already
// been written when it fails.
void ReadFloats(const nlohmann::json& v, float* out, std::size_t count, LoadContext& ctx) {
    if (!v.is_array() || v.size() != count) {
        ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
    }
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = detail::ReadFloat(v[i], ctx);
    }
}
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

// [SECTION] Vectors, colours and rotations

void FieldCodec<Vec2>::Parse(const nlohmann::json& v, Vec2& out, LoadContext& ctx) {
    ReadFloats(v, &out.x, 2, ctx);
}
void FieldCodec<Vec3>::Parse(const nlohmann::json& v, Vec3& out, LoadContext& ctx) {
    ReadFloats(v, &out.x, 3, ctx);
}
void FieldCodec<Vec4>::Parse(const nlohmann::json& v, Vec4& out, LoadContext& ctx) {
    ReadFloats(v, &out.x, 4, ctx);
}

void FieldCodec<Color>::Parse(const nlohmann::json& v, Color& out, LoadContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        }
        float c[4] = {0, 0, 0, 1};
        // Each step reads one digit pair: "#ff8000" gives i = 0, 2, 4 and fills c[0] to c[2] with
        // 1, 128/255 and 0, leaving alpha at 1. Nine characters add i = 6, the alpha pair.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) {
                ctx.Fail("bad hexadecimal digit in colour " + s);
            }
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        ctx.Fail("expected a colour [r, g, b] or [r, g, b, a]");
    }
    // Array components are taken as they are, neither divided by 255 nor clamped; three numbers
    // leave alpha at 1.
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        c[i] = detail::ReadFloat(v[i], ctx);
    }
    out = {c[0], c[1], c[2], c[3]};
}

void FieldCodec<Quat>::Parse(const nlohmann::json& v, Quat& out, LoadContext& ctx) {
    // Read into a local first, so `out` changes only once all three angles are valid.
    Vec3 euler;
    ReadFloats(v, &euler.x, 3, ctx);
    out = Euler(euler);
}

} // namespace ph
