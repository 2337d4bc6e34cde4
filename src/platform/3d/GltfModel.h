#pragma once
// What the glTF importer (GltfImporter) makes of one model file, before any
// scene object is made: kept by GltfModelCache, by file, and written to and
// read from the converted-model files of ModelCacheFile. A field added here
// must be written by ModelCacheFile too (its build checks the struct sizes).

#include "platform/3d/Animation.h"
#include "platform/3d/Material.h"
#include "platform/3d/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace ph {

struct GltfModel {
    struct NodeData {
        std::string name;
        Vec3 translation{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        int mesh = -1;
        // A skinned mesh is placed by its joints, regardless of the node's
        // own transform: its node stands at the model's origin (PoseSkins).
        bool skinned = false;
        std::vector<int> children;
    };

    struct MeshData {
        std::shared_ptr<Mesh> mesh;
        std::vector<Material> materials;  // one per primitive of triangles
        std::vector<std::string> skipped; // the primitives of points or lines left out
        // Per vertex, when a primitive is skinned (JOINTS_0 and WEIGHTS_0);
        // zero weights for the vertices of one that is not. Read by the
        // posing (PoseSkins), then cleared.
        std::vector<Vec4> joints, weights;
    };

    struct ChannelData {
        int node = -1;
        AnimationPath path = AnimationPath::Translation;
        AnimationInterpolation interpolation = AnimationInterpolation::Linear;
        std::vector<float> times;
        std::vector<Vec4> values;
    };

    struct ClipData {
        std::string name;
        float duration = 0;
        std::vector<ChannelData> channels;
    };

    std::vector<NodeData> nodes;
    std::vector<int> roots; // of the default scene
    std::vector<MeshData> meshes;
    std::vector<ClipData> clips;
    // The files read besides the model file itself (external buffers), as
    // paths on disk: a converted copy of the model is stale once any changes.
    std::vector<std::string> externalFiles;
};

} // namespace ph
