/*
 * Surrounds each engine frame of a run with its scripted input and output. BeforeFrame feeds
 * replayed touches, then at most one press, then autoplay and playthrough; AfterFrame captures the
 * touches the engine saw; Finish, called once the frames are over, turns what is left into log
 * lines, output and an exit status. The helper objects exist only when their option was given, so
 * their null checks select the mode. The press queue, its index and the pending wait move together
 * from frame to frame.
 */
#include "app/RunScript.h"

#include "app/Autoplay.h"
#include "app/Launcher.h"
#include "app/Playthrough.h"
#include "app/SceneDump.h"
#include "app/TouchRecording.h"
#include "database/SaveFailures.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/ImmediateGui.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

namespace ph {

// The presses are copied into a queue of their own, which BeforeFrame empties from the front while
// options_ stays as it was given.
RunScript::RunScript(Engine& engine, const RunOptions& options, const TouchRecording* replay)
    : engine_(engine), options_(options), presses_(options.presses.begin(), options.presses.end()),
      replay_(replay) {
    if (options.autoplay) {
        autoplay_ = std::make_unique<Autoplay>(engine);
    }
    if (options.playthrough > 0) {
        playthrough_ = std::make_unique<Playthrough>(engine, options.playthrough);
    }
    if (!options.record.empty()) {
        recording_ = std::make_unique<TouchRecording>();
    }
}

// Defaulted here because the header only forward-declares the types held by unique_ptr, and
// deleting them needs their full definitions.
RunScript::~RunScript() = default;

int RunScript::FrameLimit(int otherwise) const {
    if (options_.frames >= 0) {
        return options_.frames;
    }
    if (playthrough_) {
        // The limit grows with the number of scenes: 3 scenes give 3 * 72000 = 216000 frames.
        // Tested before autoplay, so it wins when both are on.
        return kMaxAutoplayFrames * options_.playthrough;
    }
    if (autoplay_) {
        return kMaxAutoplayFrames;
    }
    // One frame more than the last recorded one: a recording that ends at frame 120 runs for 121.
    return replay_ ? static_cast<int>(replay_->lastFrame()) + 1 : otherwise;
}

void RunScript::BeforeFrame(int frame) {
    if (replay_) {
        replay_->Feed(engine_, frame);
    }
    // Frame 1 starts the screen; presses follow, one a frame.
    if (frame >= 2 && !presses_.empty() && PressDue()) {
        if (!Launcher::Press(engine_, presses_.front())) {
            Log::Warning("--press " + presses_.front() + ": no such button");
        }
        // A press that found no button is dropped too. The index advances with every pop, because
        // waitBeforePress is keyed by position in the original list.
        presses_.pop_front();
        ++pressIndex_;
    }
    if (autoplay_) {
        autoplay_->BeforeFrame();
    }
    if (playthrough_) {
        playthrough_->BeforeFrame();
    }
}

// A wait starts when its press reaches the front of the queue, not at the start of the run. After
// true the caller must pop the press, or the same wait would begin again on the next call.
bool RunScript::PressDue() {
    double now = engine_.time.realSecondsSinceStart;
    if (waitUntil_ < 0) {
        auto wait = options_.waitBeforePress.find(pressIndex_);
        if (wait == options_.waitBeforePress.end() || wait->second <= 0) {
            return true;
        }
        // With a wait of 2 first seen at 10.0 s, the press is due at 12.0; the tolerance below
        // already lets 11.9999995 through.
        waitUntil_ = now + wait->second;
    }
    // Frame durations summed in float drift by a few ulps.
    if (now + 1e-6 < waitUntil_) {
        return false;
    }
    // Back to "no wait running", so that the next press looks up its own entry.
    waitUntil_ = -1;
    return true;
}

void RunScript::AfterFrame() {
    if (recording_) {
        recording_->Capture(engine_);
    }
}

// A failure ends the run as well as success does; Finish tells them apart. Without autoplay or
// playthrough this stays false and only the frame limit applies.
bool RunScript::Finished() const {
    if (playthrough_ && (playthrough_->finished() || !playthrough_->failure().empty())) {
        return true;
    }
    return autoplay_ && (autoplay_->finished() || !autoplay_->failure().empty());
}

// Each step runs even when an earlier one failed, so a recording that cannot be written does not
// cost the dump or the summary. A later 3 replaces a 1, and nothing sets the status back to 0.
int RunScript::Finish() {
    for (const std::string& press : presses_) {
        Log::Warning("--press " + press + ": not reached before the run ended");
    }
    int status = 0;
    if (recording_) {
        try {
            recording_->Save(options_.record);
        } catch (const std::exception& e) {
            Log::Error(std::string("--record: ") + e.what());
            status = 1; // the job was not done
        }
    }
    if (!options_.dump.empty()) {
        try {
            SceneDump::Write(engine_, options_.dump);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            status = 1;
        }
    }
    if (auto* gui = dynamic_cast<HeadlessGui*>(&engine_.gui())) {
        for (const std::string& label : gui->labels()) {
            std::cout << label << "\n";
        }
    }
    if (autoplay_) {
        if (!autoplay_->finished()) {
            std::string why = autoplay_->failure().empty() ? "the scene did not finish in time"
                                                           : autoplay_->failure();
            std::fprintf(stderr, "paintedherd: autoplay stopped: %s\n", why.c_str());
            status = 3;
        }
        std::cout << autoplay_->Summary() << "\n";
    }
    if (playthrough_ && !playthrough_->finished()) {
        std::string why = playthrough_->failure().empty() ? "the scenes did not finish in time"
                                                          : playthrough_->failure();
        std::fprintf(stderr, "paintedherd: playthrough stopped after %zu scenes: %s\n",
                     playthrough_->lines().size(), why.c_str());
        status = 3;
    }
    if (ReportFailures()) {
        status = 3;
    }
    std::cout.flush();
    return status;
}

// Gathers everything before logging, since each line carries the total, as in "(1 of 3)".
bool RunScript::ReportFailures() const {
    std::vector<std::string> failures;
    for (const std::string& error : engine_.firstScreenStartErrors()) {
        failures.push_back("the first screen '" + options_.screen + "' did not start: " + error);
    }
    // A save tried again and again the same way is one line, with its count.
    std::vector<std::pair<std::string, int>> saves;
    for (const std::string& what : SaveFailures::All()) {
        // A linear search keeps the saves in order of first failure; three equal entries end as
        // one line with "(3 times)".
        auto same = std::find_if(saves.begin(), saves.end(),
                                 [&what](const auto& seen) { return seen.first == what; });
        if (same == saves.end()) {
            saves.emplace_back(what, 1);
        } else {
            ++same->second;
        }
    }
    for (const auto& [what, times] : saves) {
        failures.push_back("not saved: " + what +
                           (times > 1 ? " (" + std::to_string(times) + " times)" : ""));
    }
    // Numbered, so that the log never folds two of them into one as repeats.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        Log::Error("the run failed (" + std::to_string(i + 1) + " of " +
                   std::to_string(failures.size()) + "): " + failures[i]);
    }
    return !failures.empty();
}

} // namespace ph
