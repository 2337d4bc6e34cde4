#pragma once
// glTF 2.0 models (.glb and .gltf, embedded or external buffers) as scene
// objects: the model importer of screen loading (core/ModelImport.h), set by
// RegisterEngineTypes.
//
// The node tree of the default scene becomes child objects of the parent with
// the node names ("Node<i>" for an unnamed node i) and their TRS or matrix.
// Each node with a mesh gets a MeshRenderer and a Collider: one slot per
// primitive of triangles (strips and fans included; points and lines are left
// out), with its material's name ("Material<i>" when unnamed, "Default" without
// one) and base colour factor (or the specular-glossiness extension's diffuse
// factor); vertices at the mesh's default morph weights; each part holds its
// own material instances. A skinned mesh is shown as its joints pose it in
// the file (each vertex by its weighted joints' world transforms times their
// inverse bind matrices; the node's own transform ignored, as glTF defines),
// in a mesh of its own: its node hangs from the parent untransformed. Reading the file (buffers,
// required extensions, compressed, sparse and view-less data) is GltfReader's. The Mesh objects are
// shared between the nodes that use the same glTF mesh and between imports of
// the same file; their ray-cast hierarchies are queued for the background
// builder (Mesh::BuildBvhsInBackground) by the import. The file's animations
// become one Animation component on the parent.
//
// glTF is right-handed; the engine is left-handed. The importer mirrors x
// (positions, normals, translations; rotations (x, y, z, w) → (x, -y, -z, w))
// and reverses the winding so that front faces keep their outward normals, so a
// model facing +z in its file faces +z in the scene.
//
// Missing, malformed or truncated files, unsupported content (a required
// extension not supported, a file of points or lines only), vertex positions
// that are not finite, node trees nested deeper than kMaxNodeDepth, and a model
// path or buffer uri that leads outside the assets directory, throw
// std::runtime_error whose message starts with the asset path and gives the
// reason (GltfReader).

#include <string>

namespace ph {

class Engine;
class SceneObject;

class GltfImporter {
public:
    static constexpr int kMaxNodeDepth = 128;

    // `assetPath` is relative to Paths::AssetsPath().
    static void Import(Engine& engine, SceneObject& parent, const std::string& assetPath);
    // Starts reading and converting the model on a worker thread; an Import of
    // it then waits for that read instead of starting its own, and raises its
    // errors. Does nothing for a model already read or being read.
    static void Prefetch(const std::string& assetPath);
    // Models already read are kept by path, size and modification time
    // (GltfModelCache); this forgets them (after waiting for reads still running).
    static void ClearCache();
};

} // namespace ph
