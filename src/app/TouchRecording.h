#pragma once
// The frame-stamped touches of a run, written by --record and fed back by
// --replay, so that a run seen by a person can be repeated headless. The file
// is text, one touch a line:
//
//     paintedherd-touches 1
//     screen 1080 1920
//     frame 12 0 began 540 960 0 0      (frame, finger id, phase, x, y, dx, dy)

#include "platform/core/Input.h"

#include <map>
#include <string>
#include <vector>

namespace ph {

class Engine;

class TouchRecording {
public:
    // Appends the touches the engine saw this frame (call after the frame's input).
    void Capture(const Engine& engine);
    // Writes the recording; throws std::runtime_error naming the file on failure.
    void Save(const std::string& path) const;
    // The largest frame number a recording may name (as --frames allows).
    static constexpr long long kMaxFrame = 100000000;
    static constexpr long long kMaxScreenPixels = 65536;

    // Reads a recording; throws std::runtime_error naming the file and line for
    // any line that is not exactly one of the three forms (trailing words,
    // numbers out of range or not whole, non-finite coordinates), and naming
    // the file for a directory or an empty file.
    static TouchRecording Load(const std::string& path);
    // Before frame `frame` is stepped: hands its touches to the engine's input.
    void Feed(Engine& engine, long frame) const;
    long lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }
    Vec2 screenSize{1080, 1920};

private:
    std::map<long, std::vector<Touch>> frames_;
};

} // namespace ph
