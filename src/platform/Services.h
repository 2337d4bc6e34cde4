#pragma once
// The process-wide services of the engine layer: the state that lives outside
// any Engine, one of each per process. This is the whole list; each service is
// reached through its own class, and ResetServices puts every one of them back
// to how a process starts.
//
// | Service                  | Class (header)                        | Set up by |
// |--------------------------|---------------------------------------|-------------------------------------|
// | log                      | Log (base/Log.h)                      | the launcher: file in the
// data      | |                          |                                       | directory; the
// harness: captures    | | clock                    | Clock (core/Clock.h)                  | the
// system; tests fix and move it   | | paths                    | Paths (storage/Paths.h) | the
// launcher, from the options      | | key-value store          | KeyValueStore
// (storage/KeyValueStore) | follows Paths::DataPath()           | | built-in resource cache  |
// BuiltInResources (storage/…)          | fills on use                        | | model cache |
// GltfImporter (3d/GltfImporter.h)      | fills on use                        | | type registry |
// TypeRegistry (core/TypeRegistry.h)    | RegisterEngineTypes, and the game's | | | |
// RegisterGameTypes                   | | model importer           | SetModelImporter
// (core/ModelImport.h) | RegisterEngineTypes                 | | audio output             |
// AudioOutput (audio/AudioOutput.h)     | the window backend; else headless   |
// | ad network               | AdProvider (ads/AdProvider.h)         | the launcher, from --ads;
// else offline |
//
// Everything else (objects, frame passes, input, time, the immediate-mode GUI)
// belongs to an Engine.

namespace ph {

// Resets every service above: no log file, captures or echo changes; the
// system clock; no data or assets directory; empty caches; no registered types
// and no model importer (call RegisterEngineTypes again); the headless audio
// output with no recorded requests; the offline ad network. The test harness calls it first.
void ResetServices();

} // namespace ph
