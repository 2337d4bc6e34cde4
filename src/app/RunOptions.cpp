/*
 * Reads the command line into a RunOptions in one pass and holds the help text. Flags are set
 * directly; options with a value share one branch, which fetches the value first and then stores
 * or checks it by name. The first bad word ends the parse with a message in error and no options,
 * so a caller gets no half-filled result. Numbers, the window size and the ad mode are checked
 * here, while names and paths are kept as given.
 */
#include "app/RunOptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace ph {

std::string RunOptions::Usage() {
    return "Usage: paintedherd [options]\n"
           "  --headless           run without a window (tests, checks, bug reports)\n"
           "  --data-dir DIR       the player's data directory (default: $PAINTEDHERD_DATA_DIR,\n"
           "                       else $XDG_DATA_HOME/paintedherd, else "
           "~/.local/share/paintedherd)\n"
           "  --assets DIR         the shipped assets directory (default: assets/ next to the\n"
           "                       executable, else the source tree's)\n"
           "  --screen NAME        the first screen (default: Start)\n"
           "  --frames N           run N frames, then exit\n"
           "  --press NAME         click, one per frame once the screen has started, the button "
           "of\n"
           "                       the active object NAME or the GUI button captioned NAME\n"
           "                       (repeatable, in order)\n"
           "  --wait SECONDS       let SECONDS of frames pass before the next --press\n"
           "  --ads MODE           how the simulated ad network behaves: fill (default: every\n"
           "                       advert loads), skip (adverts are closed before their reward),\n"
           "                       none (adverts never load, as offline), fail (loads fail)\n"
           "  --dump FILE          at the end, write the screen's active objects to FILE (JSON)\n"
           "  --autoplay           paint the colouring screen as a player would, then exit\n"
           "  --playthrough N      from the home screen, play N scenes in a row as a player\n"
           "                       would (buy, paint, take the coins, go home), then exit\n"
           "  --record FILE        write the frame-stamped touches of the run to FILE\n"
           "  --replay FILE        feed the touches recorded in FILE\n"
           "  --screenshot FILE    render offscreen and write the last frame to FILE (PNG)\n"
           "  --window WxH         the drawable's size in pixels, e.g. 1170x2532 (window,\n"
           "                       --screenshot and --headless runs; default: 540x960 points)\n"
           "  --import FILE        make a new scene of the glTF model FILE (.glb or .gltf) and\n"
           "                       open it (with --headless: print its name and exit; with\n"
           "                       --autoplay: paint it)\n"
           "  --help               show this list\n";
}

std::optional<RunOptions> RunOptions::Parse(int argc, const char* const* argv, std::string& error) {
    RunOptions options;
    // Moves the caller's index past the value, so the loop does not read it as an option. Whatever
    // word follows is taken: "--screen --headless" names a screen "--headless".
    auto value = [&](int& i, const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = flag + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Does not end the parse, so a bad word after --help still gives an error.
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--data-dir" || arg == "--assets" || arg == "--screen" ||
                   arg == "--frames" || arg == "--press" || arg == "--record" ||
                   arg == "--replay" || arg == "--screenshot" || arg == "--wait" ||
                   arg == "--ads" || arg == "--dump" || arg == "--playthrough" ||
                   arg == "--window" || arg == "--import") {
            // --frames has no test of its own below and is handled by the last else, so a name
            // added to the condition above needs its own branch, or its value would be read as a
            // frame count.
            auto v = value(i, arg);
            if (!v) {
                return std::nullopt;
            }
            if (arg == "--data-dir") {
                options.dataDir = *v;
            } else if (arg == "--assets") {
                options.assetsDir = *v;
            } else if (arg == "--screen") {
                // The clash is tested here and under --import because either may come first.
                // screenGiven notes that the option was present, so naming the default screen
                // clashes too.
                if (!options.importFile.empty()) {
                    error = "--import opens the new scene; it cannot go with --screen";
                    return std::nullopt;
                }
                options.screen = *v;
                options.screenGiven = true;
            } else if (arg == "--press") {
                options.presses.push_back(*v);
            } else if (arg == "--record") {
                options.record = *v;
            } else if (arg == "--replay") {
                options.replay = *v;
            } else if (arg == "--screenshot") {
                options.screenshot = *v;
            } else if (arg == "--playthrough") {
                char* end = nullptr;
                long n = std::strtol(v->c_str(), &end, 10);
                // strtol stops at the first character it cannot use, so "3x" leaves end on the 'x'
                // and is refused. A number too large for long comes back as the largest long and
                // fails the range.
                if (v->empty() || *end != '\0' || n < 1 || n > 1000) {
                    error = "--playthrough needs a number of scenes (1 or more), not '" + *v + "'";
                    return std::nullopt;
                }
                options.playthrough = static_cast<int>(n);
            } else if (arg == "--window") {
                int w = 0, h = 0;
                char x = 0, rest = 0;
                // A complete size converts exactly three items. The fourth, rest, is filled only
                // when something follows the height, so "1170x2532p" gives 4 and is refused. %d
                // would also skip leading spaces or take a sign, hence the digit test on the first
                // character.
                if (std::sscanf(v->c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' ||
                    w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide ||
                    h > kMaxWindowSide || !std::isdigit(static_cast<unsigned char>((*v)[0]))) {
                    error = "--window needs a size in pixels WIDTHxHEIGHT, each " +
                            std::to_string(kMinWindowSide) + " to " +
                            std::to_string(kMaxWindowSide) + " (e.g. 1170x2532), not '" + *v + "'";
                    return std::nullopt;
                }
                options.windowWidth = w;
                options.windowHeight = h;
            } else if (arg == "--dump") {
                options.dump = *v;
            } else if (arg == "--import") {
                if (options.screenGiven) {
                    error = "--import opens the new scene; it cannot go with --screen";
                    return std::nullopt;
                }
                options.importFile = *v;
            } else if (arg == "--ads") {
                if (*v != "fill" && *v != "skip" && *v != "none" && *v != "fail") {
                    error = "--ads needs fill, skip, none or fail, not '" + *v + "'";
                    return std::nullopt;
                }
                options.ads = *v;
            } else if (arg == "--wait") {
                char* end = nullptr;
                double seconds = std::strtod(v->c_str(), &end);
                // Written as !(seconds >= 0) because strtod also reads "nan", for which seconds <
                // 0 would be false; "inf" is caught by the upper limit.
                if (v->empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e6) {
                    error = "--wait needs a number of seconds, not '" + *v + "'";
                    return std::nullopt;
                }
                // Keyed by the number of presses so far, which is the index the next --press will
                // get: in "--press A --wait 2 --press B" the 2 seconds are stored under 1, B's
                // index. Waits in a row add up.
                options.waitBeforePress[options.presses.size()] += static_cast<float>(seconds);
            } else {
                char* end = nullptr;
                long n = std::strtol(v->c_str(), &end, 10);
                // Unlike --playthrough, 0 is allowed, so the empty test is needed: strtol reads ""
                // as 0 and leaves end on the closing null. The upper limit fits an int, which
                // keeps the cast exact.
                if (v->empty() || *end != '\0' || n < 0 || n > 100000000) {
                    error = "--frames needs a whole number of frames, not '" + *v + "'";
                    return std::nullopt;
                }
                options.frames = static_cast<int>(n);
            }
        } else {
            // Names match as whole words, so "--frames=10" ends here.
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace ph
