// glTF import: any bytes as a .glb model (or as a .gltf text when the first
// byte is '{'), imported under an object. A refused file throws.

#include "FuzzSupport.h"

#include "platform/3d/GltfImporter.h"
#include "platform/core/Engine.h"
#include "platform/storage/Paths.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ph;
    static const bool ready = [] {
        Paths::SetAssetsPath(fuzz::ScratchDir() + "/assets");
        return true;
    }();
    (void)ready;
    std::string file = size > 0 && data[0] == '{' ? "models/fuzz.gltf" : "models/fuzz.glb";
    fuzz::WriteFile(Paths::AssetsPath() + "/" + file, data, size);
    GltfImporter::ClearCache(); // the cache key is the file's size and time
    Engine engine;
    SceneObject* root = engine.CreateObject("Model");
    try {
        GltfImporter::Import(engine, *root, file);
    } catch (const std::exception&) {
    }
    return 0;
}
