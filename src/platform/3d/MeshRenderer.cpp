/*
 * Works out a mesh's world-space box and reads a mesh field from JSON, where only the built-in
 * shape names give a mesh.
 */
#include "platform/3d/MeshRenderer.h"

#include "platform/core/SceneObject.h"

namespace ph {

Bounds MeshRenderer::bounds() const {
    const Transform& transform = object().transform;
    if (!mesh) {
        return Bounds(transform.position(), Vec3(0));
    }
    Mat4 toWorld = transform.LocalToWorld();
    Vec3 lo = mesh->bounds().min(), hi = mesh->bounds().max();
    Bounds world;
    // Each bit of the number picks the high or low end of one axis: corner 5 (binary 101) is hi.x,
    // lo.y, hi.z.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                   (corner & 4) ? hi.z : lo.z);
        Vec3 p = Vec3(toWorld * Vec4(local, 1.0f));
        // The box starts as the first corner itself, so the default box's own position does not
        // stretch the result.
        if (corner == 0) {
            world = Bounds(p, Vec3(0));
        } else {
            world.Encapsulate(p);
        }
    }
    return world;
}

void FieldCodec<MeshRef>::Parse(const nlohmann::json& v, MeshRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return;
    }
    if (!v.is_string()) {
        ctx.Fail("expected a built-in mesh name (\"Plane\" or \"Cube\")");
    }
    out = Mesh::CreateBuiltin(v.get<std::string>());
    if (!out) {
        ctx.Fail("unknown built-in mesh '" + v.get<std::string>() +
                 "' (expected \"Plane\" or \"Cube\"; models come from glTF files)");
    }
}

} // namespace ph
