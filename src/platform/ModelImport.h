#pragma once
// Builds the node tree of a glTF 2.0 model (.glb or .gltf) under `parent`: one
// child object per node, with mesh renderers, mesh colliders and animations.
// Throws std::runtime_error naming the file when it is missing or malformed.

#include <string>

namespace ph {

class Engine;
class SceneObject;

// `assetPath` is relative to the assets directory, e.g. "models/farm.glb".
void ImportModel(Engine& engine, SceneObject& parent, const std::string& assetPath);

} // namespace ph
