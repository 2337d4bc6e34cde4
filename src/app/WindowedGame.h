#pragma once
// One run of the game in a window, a frame at a time: the engine, the renderer,
// sound, input and the immediate-mode GUI on an open window. The desktop's
// windowed run calls Frame() in a loop; the browser build calls it from the
// page's animation frame, so nothing ever blocks the page.
//
//     WindowedGame game(window, options, replay);
//     if (int status = game.Start()) return status;
//     while (game.Frame()) {}
//     return game.Finish();

#include "app/RunOptions.h"

#include <memory>

namespace ph {

class Window;
class TouchRecording;
class Engine;

class WindowedGame {
public:
    // `window` and `replay` (may be null) must outlive the game.
    WindowedGame(Window& window, const RunOptions& options, const TouchRecording* replay);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Starts the renderer and opens the first screen. 0 when the frames may
    // run; else the exit status (1 the renderer does not start, 2 the first
    // screen could not be loaded).
    int Start();
    // Handles the events, steps and draws one frame. False once the run is over
    // (the window closed, the frame limit reached or the run script finished);
    // then call Finish. `paced`: hold 60 frames a second when the display does
    // not (the browser paces the frames itself).
    bool Frame(bool paced = true);
    // Writes the screenshot and the frame statistics; the exit status (1 the
    // screenshot could not be written, else the run script's: RunScript::Finish).
    int Finish();

    // The engine of the run (for the browser page's queries); null before Start.
    Engine* engine();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ph
