#pragma once
// Command-line options of paintedherd.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ph {

struct RunOptions {
    bool help = false;
    bool headless = false;
    std::string dataDir;   // = Paths::DefaultDataPath()
    std::string assetsDir; // = assets/ next to the executable, else the source tree's
    std::string screen = "Start";
    bool screenGiven = false; // --screen was on the command line
    int frames = -1;          // = run until the window closes (headless: 600 frames)
    std::vector<std::string> presses;
    // --wait: seconds of frames to let pass before the press of that index
    // (presses.size() at the time: the next one).
    std::map<std::size_t, float> waitBeforePress;
    std::string ads = "fill"; // --ads: fill, skip, none or fail (SimulatedAdProvider)
    std::string dump;         // --dump: where the final scene is written (JSON)
    bool autoplay = false;
    int playthrough = 0; // --playthrough: scenes to play from the home screen; 0 = none
    std::string record;
    std::string replay;
    std::string screenshot;
    // --window WxH: the drawable's size in pixels (window, offscreen and
    // headless runs); 0 x 0 = the default (540 x 960 points; headless 1080 x 1920).
    int windowWidth = 0;
    int windowHeight = 0;

    static constexpr int kMinWindowSide = 64;   // pixels
    static constexpr int kMaxWindowSide = 8192; // pixels
    std::string importFile; // --import: a glTF model made into a new scene, then opened

    // Parses argv; on a mistake returns nothing and sets `error`.
    static std::optional<RunOptions> Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage();
};

} // namespace ph
