#pragma once
// The windowed run of paintedherd: the engine in an SDL2 window with the
// OpenGL renderer, sound, touch and mouse input and the Dear ImGui console.
// With --screenshot the frames are drawn offscreen (no display needed) and the
// last one is written as a PNG.

#include "app/RunOptions.h"

namespace ph {

// Exit status as Launcher::Main's: 0 done, 1 no window could be opened (or the
// screenshot could not be written), 2 the first screen could not be loaded, 3
// the run did not do its work (RunScript::Finish).
int RunInWindow(const RunOptions& options);

} // namespace ph
