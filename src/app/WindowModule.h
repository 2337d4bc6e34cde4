#pragma once
// The windowed run kept out of the executable: it lives, with the backend and
// everything it links (SDL2, libepoxy, Dear ImGui), in the module
// libpaintedherd_window.so beside the executable, loaded by the first windowed
// run. A headless run so never loads the window system's libraries.
//
// The module is linked against the executable and takes the engine and the game
// from it, so both see the same process-wide state.

#include "app/RunOptions.h"

namespace ph {

class WindowModule {
public:
    // Name of the function the module exports: int (const RunOptions&).
    static constexpr const char* kEntryPoint = "PhRunInWindow";
    static constexpr const char* kFileName = "libpaintedherd_window.so";

    // Loads the module (once) and runs the game in a window; 1 when the module
    // cannot be loaded (reported on stderr), otherwise the windowed run's status.
    static int Run(const RunOptions& options);
};

} // namespace ph
