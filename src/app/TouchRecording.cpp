#include "app/TouchRecording.h"

#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

#include <sstream>

#include <stdexcept>

namespace ph {

namespace {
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

void TouchRecording::Capture(const Engine& engine) {
    screenSize = engine.screenSize;
    if (!engine.input.touches().empty()) {
        frames_[engine.time.frameCount] = engine.input.touches();
    }
}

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

TouchRecording TouchRecording::Load(const std::string& path) {
    std::istringstream in(Files::ReadAllText(path));
    TouchRecording recording;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(path + ": line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (number == 1) {
            int version = 0;
            if (word != "paintedherd-touches" || !(fields >> version) || version != 1) {
                fail("not a touch recording (expected \"paintedherd-touches 1\")");
            }
        } else if (word == "screen") {
            if (!(fields >> recording.screenSize.x >> recording.screenSize.y)) {
                fail("expected \"screen WIDTH HEIGHT\"");
            }
        } else if (word == "frame") {
            long frame = 0;
            Touch t;
            std::string phase;
            if (!(fields >> frame >> t.fingerId >> phase >> t.position.x >> t.position.y >>
                  t.deltaPosition.x >> t.deltaPosition.y) ||
                !PhaseOf(phase, t.phase) || frame < 1) {
                fail("expected \"frame N FINGER PHASE X Y DX DY\"");
            }
            recording.frames_[frame].push_back(t);
        } else {
            fail("unknown line \"" + word + "\"");
        }
    }
    if (number == 0) {
        throw std::runtime_error(path + ": empty touch recording");
    }
    return recording;
}

void TouchRecording::Feed(Engine& engine, long frame) const {
    auto it = frames_.find(frame);
    engine.input.OverrideNextFrame(it == frames_.end() ? std::vector<Touch>{} : it->second);
}

} // namespace ph
