/*
 * Feeds one run its input from the options and collects its results. The caller asks FrameLimit
 * for the length, then for each frame calls BeforeFrame, steps the engine and calls AfterFrame,
 * until Finished or the limit; Finish comes once at the end. Replayed touches, named presses and
 * autoplay act before the step, while recording captures the engine after it.
 */
#include "app/FrameDriver.h"

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "app/TouchRecording.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/ImmediateGui.h"

#include <cstdio>
#include <iostream>

namespace ph {

FrameDriver::FrameDriver(Engine& engine, const RunOptions& options, const TouchRecording* replay)
    : engine_(engine), options_(options), presses_(options.presses.begin(), options.presses.end()),
      replay_(replay) {
    if (options.autoplay) {
        autoplay_ = std::make_unique<Autoplay>(engine);
    }
    if (!options.record.empty()) {
        recording_ = std::make_unique<TouchRecording>();
    }
}

FrameDriver::~FrameDriver() = default;

int FrameDriver::FrameLimit(int otherwise) const {
    // A given count wins over autoplay and replay, even 0, which runs no frame; a negative one
    // means none was given.
    if (options_.frames >= 0) {
        return options_.frames;
    }
    if (autoplay_) {
        return kMaxAutoplayFrames;
    }
    // One frame past the last recorded one: a last frame of 240 gives 241.
    return replay_ ? static_cast<int>(replay_->lastFrame()) + 1 : otherwise;
}

void FrameDriver::BeforeFrame(int frame) {
    if (replay_) {
        replay_->Feed(engine_, frame);
    }
    // Frame 1 starts the screen; presses follow, one a frame.
    if (frame >= 2 && !presses_.empty()) {
        if (!Runner::Press(engine_, presses_.front())) {
            Debug::LogWarning("--press " + presses_.front() + ": no such button");
        }
        // Dropped even when no button matched, so a wrong name cannot hold up the presses behind
        // it.
        presses_.pop_front();
    }
    if (autoplay_) {
        autoplay_->BeforeFrame();
    }
}

void FrameDriver::AfterFrame() {
    if (recording_) {
        recording_->Capture(engine_);
    }
}

bool FrameDriver::Finished() const {
    return autoplay_ && (autoplay_->finished() || !autoplay_->failure().empty());
}

int FrameDriver::Finish() {
    for (const std::string& press : presses_) {
        Debug::LogWarning("--press " + press + ": not reached before the run ended");
    }
    if (recording_) {
        try {
            recording_->Save(options_.record);
        } catch (const std::exception& e) {
            // A failed save is only logged: the exit status stays as autoplay leaves it.
            Debug::LogError(e.what());
        }
    }
    if (auto* gui = dynamic_cast<HeadlessGui*>(&engine_.gui())) {
        for (const std::string& label : gui->labels()) {
            std::cout << label << "\n";
        }
    }
    int status = 0;
    if (autoplay_) {
        if (!autoplay_->finished()) {
            std::string why = autoplay_->failure().empty() ? "the scene did not finish in time"
                                                           : autoplay_->failure();
            std::fprintf(stderr, "paintedherd: autoplay stopped: %s\n", why.c_str());
            status = 3;
        }
        std::cout << autoplay_->Summary() << "\n";
    }
    std::cout.flush();
    return status;
}

} // namespace ph
