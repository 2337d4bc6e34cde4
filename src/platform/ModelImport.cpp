#include "platform/ModelImport.h"

#include <stdexcept>

namespace ph {

// Replaced by the glTF importer.
void ImportModel(Engine&, SceneObject&, const std::string& assetPath) {
    throw std::runtime_error(assetPath + ": model import is not available in this build");
}

} // namespace ph
