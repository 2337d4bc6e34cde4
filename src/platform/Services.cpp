/*
 * Returns process-wide state to its starting values in one run of calls, without checks or a
 * result. A null or empty argument stands for nothing installed, so each such service falls back
 * to its default.
 */
#include "platform/Services.h"

#include "platform/3d/GltfImporter.h"
#include "platform/3d/Mesh.h"
#include "platform/ads/AdProvider.h"
#include "platform/audio/AudioOutput.h"
#include "platform/base/Log.h"
#include "platform/core/Clock.h"
#include "platform/core/ModelImport.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/BuiltInResources.h"
#include "platform/storage/DataWrites.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

#include <optional>

namespace ph {

void ResetServices() {
    Log::Reset();
    Clock::SetFixed(std::nullopt);
    Paths::Reset(); // the key-value store follows: it reads the next directory set
    DataWrites::SetListener(nullptr);
    Files::SetFirstMoveWay(Files::MoveWay::HardLink);
    BuiltInResources::ClearCache();
    GltfImporter::ClearCache();
    Mesh::CancelBackgroundBuilds();
    TypeRegistry::Clear();
    SetModelImporter(nullptr);
    SetModelPrefetcher(nullptr);
    AudioOutput::Set(nullptr);
    AudioOutput::SetMuted(false);
    AudioOutput::Headless().Clear();
    // This destroys the installed provider before the offline one is created, so the two never
    // exist together.
    AdProvider::Set(nullptr);
}

} // namespace ph
