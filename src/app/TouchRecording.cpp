/*
 * Keeps the touches of a run by frame number and moves them to and from a line-based text file.
 * When recording, Capture is called after each frame and Save once at the end; for a replay, Load
 * parses the file and Feed hands each frame its touches before it runs. Both sides must count
 * frames the same way, from 1. Only frames with touches are stored, and a frame that is absent
 * means no fingers down.
 */
#include "app/TouchRecording.h"

#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace ph {

namespace {
// Also the source for PhaseOf, which compares against these names, so writing and reading cannot
// drift apart. A new phase needs a case here and an entry in PhaseOf's list.
const char* PhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    return "?";
}
bool PhaseOf(const std::string& name, TouchPhase& phase) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                         TouchPhase::Ended, TouchPhase::Canceled}) {
        if (name == PhaseName(p)) {
            phase = p;
            return true;
        }
    }
    return false;
}
} // namespace

// [SECTION] Recording

void TouchRecording::Capture(const Engine& engine) {
    // Overwritten on every call, so the file carries the screen size of the last captured frame.
    screenSize = engine.screenSize;
    if (!engine.input.touches().empty()) {
        frames_[engine.time.frameCount] = engine.input.touches();
    }
}

// Writes one line per touch, such as "frame 12 0 began 100 200 0 0": frame, finger, phase,
// position, then movement. Two fingers in one frame give two lines with the same frame number.
void TouchRecording::Save(const std::string& path) const {
    std::ostringstream out;
    out.precision(9); // enough digits for every float to read back exactly
    out << "paintedherd-touches 1\n";
    out << "screen " << screenSize.x << " " << screenSize.y << "\n";
    for (auto& [frame, touches] : frames_) {
        for (const Touch& t : touches) {
            out << "frame " << frame << " " << t.fingerId << " " << PhaseName(t.phase) << " "
                << t.position.x << " " << t.position.y << " " << t.deltaPosition.x << " "
                << t.deltaPosition.y << "\n";
        }
    }
    Files::WriteAllText(path, out.str());
}

// [SECTION] Reading a recording back

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// The whole word as a decimal integer within [low, high].
bool WholeNumber(const std::string& word, long long low, long long high, long long& value) {
    if (word.empty()) {
        return false;
    }
    const char* begin = word.data();
    const char* end = begin + word.size();
    // from_chars skips no spaces, takes no plus sign and reports overflow as an error; ptr == end
    // refuses a tail, as in "12x". The value may be written even when the result is false, so
    // callers use it only on true.
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

// The whole word as a finite float. strtof's ERANGE also flags a subnormal
// result, which is finite; an overflow gives infinity and is refused by isfinite.
bool FiniteFloat(const std::string& word, float& value) {
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    // An empty word needs its own test: strtof would stop at the terminator and look successful.
    // "nan" and "inf" do parse, and isfinite turns them away.
    if (word.empty() || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

} // namespace

TouchRecording TouchRecording::Load(const std::string& path) {
    std::error_code ec;
    // With the error_code form, a path that cannot be examined gives false, and ReadAllText is
    // left to deal with it.
    if (std::filesystem::is_directory(path, ec)) {
        throw std::runtime_error(path + ": is a directory, not a touch recording");
    }
    std::istringstream in(Files::ReadAllText(path));
    TouchRecording recording;
    std::string line;
    int number = 0;
    // Holds the line number by reference, so the message names the line being read. It always
    // throws, and the code after each call relies on that.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(path + ": line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF file; without this a blank line would not
        // count as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            // The header must be the very first line, so blank lines and comments are accepted
            // only after it.
            if (number == 1) {
                fail("not a touch recording (expected \"paintedherd-touches 1\")");
            }
            continue;
        }
        std::vector<std::string> w = Words(line);
        // A line of spaces gives no words; the empty string avoids reading w[0], and past the
        // first line it ends as an unknown line.
        const std::string word = w.empty() ? std::string() : w[0];
        if (number == 1) {
            if (w.size() != 2 || word != "paintedherd-touches" || w[1] != "1") {
                fail("not a touch recording (expected \"paintedherd-touches 1\")");
            }
        } else if (word == "screen") {
            long long width = 0, height = 0;
            if (w.size() != 3 || !WholeNumber(w[1], 1, kMaxScreenPixels, width) ||
                !WholeNumber(w[2], 1, kMaxScreenPixels, height)) {
                fail("expected \"screen WIDTH HEIGHT\" in whole pixels from 1 to " +
                     std::to_string(kMaxScreenPixels));
            }
            // A later "screen" line replaces an earlier one.
            recording.screenSize = Vec2(static_cast<float>(width), static_cast<float>(height));
        } else if (word == "frame") {
            long long frame = 0, finger = 0;
            Touch t;
            // The count is tested first, which makes w[1] to w[7] valid to read. Nothing is stored
            // until every field has parsed, and the INT32_MAX bound lets the finger fit an int.
            if (w.size() != 8 || !WholeNumber(w[1], 1, kMaxFrame, frame) ||
                !WholeNumber(w[2], 0, INT32_MAX, finger) || !PhaseOf(w[3], t.phase) ||
                !FiniteFloat(w[4], t.position.x) || !FiniteFloat(w[5], t.position.y) ||
                !FiniteFloat(w[6], t.deltaPosition.x) || !FiniteFloat(w[7], t.deltaPosition.y)) {
                fail("expected \"frame N FINGER PHASE X Y DX DY\" (N from 1 to " +
                     std::to_string(kMaxFrame) + ", FINGER from 0, finite coordinates)");
            }
            t.fingerId = static_cast<int>(finger);
            // Touches of one frame keep their order in the file, while the frames themselves may
            // come in any order.
            recording.frames_[static_cast<long>(frame)].push_back(t);
        } else {
            fail("unknown line \"" + word + "\"");
        }
    }
    // Reached only when no line at all was read; a file with just the header is a valid recording
    // without touches.
    if (number == 0) {
        throw std::runtime_error(path + ": empty touch recording");
    }
    return recording;
}

void TouchRecording::Feed(Engine& engine, long frame) const {
    auto it = frames_.find(frame);
    // A frame without touches is overridden too, with an empty list. The stored touches are
    // copied, so the recording can be fed again.
    engine.input.OverrideNextFrame(it == frames_.end() ? std::vector<Touch>{} : it->second);
}

} // namespace ph
