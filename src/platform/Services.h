#pragma once
// The process-wide services of the engine layer: the state that lives outside
// any Engine, one of each per process. This is the whole list; each service is
// reached through its own class, and ResetServices puts every one of them back
// to how a process starts.
//
// clang-format off
// | Service                      | Class (header)                                | Set up by                                                         |
// |------------------------------|-----------------------------------------------|-------------------------------------------------------------------|
// | log                          | Log (base/Log.h)                              | the launcher: a file in the data directory; the harness: captures |
// | clock                        | Clock (core/Clock.h)                          | the system; tests fix and move it                                 |
// | paths                        | Paths (storage/Paths.h)                       | the launcher, from the options                                    |
// | key-value store              | KeyValueStore (storage/KeyValueStore.h)       | follows Paths::DataPath()                                         |
// | data-writes listener         | DataWrites (storage/DataWrites.h)             | the browser build (app/WebMain.cpp); else none                    |
// | first way of moving a file   | Files::SetFirstMoveWay (storage/Files.h)      | hard links first; tests force the fallbacks                       |
// | built-in resource cache      | BuiltInResources (storage/BuiltInResources.h) | fills on use                                                      |
// | model cache, prefetch reads  | GltfModelCache (3d/GltfModelCache.h)          | fills on import, or ahead of it (GltfImporter::Prefetch)          |
// | background hierarchy builder | Mesh::BuildBvhsInBackground (3d/Mesh.h)       | starts with the first build queued (GltfImporter::Import)         |
// | type registry                | TypeRegistry (core/TypeRegistry.h)            | RegisterEngineTypes, and the game's RegisterGameTypes             |
// | model importer               | SetModelImporter (core/ModelImport.h)         | RegisterEngineTypes                                               |
// | model prefetcher             | SetModelPrefetcher (core/ModelImport.h)       | RegisterEngineTypes                                               |
// | audio output                 | AudioOutput (audio/AudioOutput.h)             | the window backend; else headless                                 |
// | ad network                   | AdProvider (ads/AdProvider.h)                 | the launcher, from --ads; else offline                            |
// clang-format on
//
// The game's layers have process-wide state of their own, which this layer
// cannot reach (it includes no game header): app/GameServices.h lists it, and
// its ResetGameServices resets the engine's services and the game's.
//
// Not services, as nothing in them outlasts its use: counters that only grow
// (object ids, engine generations, change counts), the live objects by id
// (SceneObject::FindById: each object's entry goes with it), and per-thread
// scratch (the ray casts' collider set, the UI walk's buffers). Everything else
// (objects, frame passes, input, time, the immediate-mode GUI) belongs to an
// Engine.

namespace ph {

// Resets every service above: no log file, captures or echo changes; the
// system clock; no data or assets directory; no data-writes listener; files
// moved by hard links first; empty
// caches (after waiting for the prefetches under way); no queued hierarchy
// builds (those not started are dropped, the one under way waited for); no
// registered types and no model importer or prefetcher (call
// RegisterEngineTypes again); the headless audio output with no recorded
// requests; the offline ad network. The test harness calls it first.
void ResetServices();

} // namespace ph
