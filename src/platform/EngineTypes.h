#pragma once
// Wiring of the engine layer's parts, done once by whoever starts an engine
// (the launcher, the test harness, the benchmarks).

namespace ph {

class Engine;

// Registers every engine component that screen data can create (the list in
// EngineTypes.cpp) and sets the model importer of screen data (glTF).
// Process-wide; calling it again changes nothing.
void RegisterEngineTypes();

// Adds the engine's frame passes to `engine`: the advert overlay, the tweens,
// the user interface's cross-fades, then its pointer events (see AdOverlay.h,
// Tweens.h, UiFades.h, UiPointerEvents.h). Call once per engine, before its
// first frame.
void AddEnginePasses(Engine& engine);

} // namespace ph
