#pragma once
// What a run does around each engine frame, the same headless and in a window:
// the --press clicks, autoplay, the touch recording, and the summary at the end.

#include "app/RunOptions.h"

#include <deque>
#include <memory>
#include <string>

namespace ph {

class Autoplay;
class Playthrough;
class Engine;
class TouchRecording;

class RunScript {
public:
    // The frame limit of an autoplay run without --frames: twenty minutes of play.
    static constexpr int kMaxAutoplayFrames = 60 * 60 * 20;

    // `replay` (or none) feeds recorded touches before each frame.
    RunScript(Engine& engine, const RunOptions& options, const TouchRecording* replay);
    ~RunScript();

    // How many frames the run lasts: --frames, else autoplay's limit, else to the
    // end of the replay, else `otherwise` (-1: until the window closes).
    int FrameLimit(int otherwise) const;
    // Before engine frame `frame` (1 for the first): the replayed touches, a
    // pending press, autoplay's touches.
    void BeforeFrame(int frame);
    // After the frame: records its touches.
    void AfterFrame();
    // Autoplay has finished (or failed): the run can stop.
    bool Finished() const;
    // Writes the recording and the --dump file, prints the GUI labels or
    // autoplay's summary; returns the exit status (3 when autoplay could not
    // finish, or when the first screen did not start or a save failed: each
    // is logged, see ReportFailures; else 1 when a file could not be written).
    int Finish();

private:
    // Logs (standard error and the log file) each error of the first screen's
    // start-up (Engine::firstScreenStartErrors) and each save of the run that
    // failed (SaveFailures); true when there was any.
    bool ReportFailures() const;
    // Whether the next press may go now (its --wait has passed).
    bool PressDue();

    Engine& engine_;
    RunOptions options_;
    std::deque<std::string> presses_;
    std::size_t pressIndex_ = 0; // of the next press
    double waitUntil_ = -1;      // real seconds since start the next press waits for; -1 none
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<Playthrough> playthrough_;
    std::unique_ptr<TouchRecording> recording_;
    const TouchRecording* replay_;
};

} // namespace ph
