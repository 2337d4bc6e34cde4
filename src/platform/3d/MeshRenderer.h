#pragma once
// Shows a mesh with one material per submesh (slot). The materials are this
// renderer's own instances: copying the component (cloning its object) copies
// them, so changing one part's slot never touches another part.

#include "platform/3d/Bounds.h"
#include "platform/3d/Material.h"
#include "platform/3d/Mesh.h"
#include "platform/3d/MeshRef.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <memory>
#include <vector>

namespace ph {

class MeshRenderer : public Component {
    PH_COMPONENT(MeshRenderer)

public:
    MeshRef mesh;                    // = none; shared between parts
    std::vector<Material> materials; // one per slot (submesh), owned by this part

    // World-space box around the mesh: the 8 corners of its local bounds carried
    // through the object's local-to-world matrix. No mesh: a zero box at the
    // object's position.
    Bounds bounds() const;
};

// Screen data names a built-in shape: "Plane" or "Cube" (null for none).
template <> struct FieldCodec<MeshRef> {
    static void Parse(const nlohmann::json& v, MeshRef& out, LoadContext& ctx);
    static void Remap(MeshRef&, const IdMap&) {}
};

} // namespace ph
