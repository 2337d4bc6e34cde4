/*
 * Forwards model loading to two process-wide function pointers, so the core needs no model reader
 * of its own. A missing prefetcher is ignored because prefetching only saves time, while a missing
 * importer throws, as the object would otherwise stay without its model.
 */
#include "platform/core/ModelImport.h"

#include <stdexcept>

namespace ph {

namespace {
ModelImporter gImporter = nullptr;
ModelPrefetcher gPrefetcher = nullptr;
} // namespace

void SetModelImporter(ModelImporter importer) {
    gImporter = importer;
}

void SetModelPrefetcher(ModelPrefetcher prefetcher) {
    gPrefetcher = prefetcher;
}

void PrefetchModel(const std::string& assetPath) {
    if (gPrefetcher) {
        gPrefetcher(assetPath);
    }
}

void ImportModel(Engine& engine, SceneObject& parent, const std::string& assetPath) {
    if (!gImporter) {
        throw std::logic_error("ImportModel: no model importer is set (call RegisterEngineTypes "
                               "first); cannot read " +
                               assetPath);
    }
    gImporter(engine, parent, assetPath);
}

} // namespace ph
