#pragma once
// The "model" key of screen data builds the node tree of a model file under an
// object. The core does not read model files itself: the 3D part of the engine
// layer sets the importer (RegisterEngineTypes does).

#include <string>

namespace ph {

class Engine;
class SceneObject;

// Builds the model at `assetPath` (relative to the assets directory, e.g.
// "models/farm.glb") under `parent`; throws std::runtime_error naming the file
// when it is missing or malformed.
using ModelImporter = void (*)(Engine& engine, SceneObject& parent, const std::string& assetPath);

// Starts reading the model at `assetPath` in the background, so that a later
// import of it finds the file parsed; errors wait for that import.
using ModelPrefetcher = void (*)(const std::string& assetPath);

// = none. Process-wide.
void SetModelImporter(ModelImporter importer);
// = none (PrefetchModel then does nothing). Process-wide.
void SetModelPrefetcher(ModelPrefetcher prefetcher);
void PrefetchModel(const std::string& assetPath);
// Runs the importer; throws std::logic_error when none is set.
void ImportModel(Engine& engine, SceneObject& parent, const std::string& assetPath);

} // namespace ph
