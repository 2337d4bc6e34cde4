// herd_pictures: the gallery pictures of the colouring screens, drawn offscreen
// by the game's own renderer from the shipped screens and models:
//   resources/CaptureSprite/<Scene>.png        the scene in progress (half its
//                                              colours painted, the rest white)
//   resources/FinishSprite/Finish<Scene>.png   the finished, animated herd
// Without the user interface, square, SIZE pixels (default 256).
//
//   herd_pictures --assets DIR [--size SIZE] [Scene ...]   (default: every Scene<N>)
// tools/content/make_pictures.sh builds and runs it over the shipped assets.

#include "app/GameServices.h"
#include "app/Launcher.h"
#include "app/ScenePictures.h"
#include "backend/sdl/Window.h"
#include "platform/base/Log.h"
#include "platform/storage/Paths.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ph;

namespace {

// A fresh game database and store for every scene, then its two pictures.
bool Pictures(const std::string& scene, const RunOptions& options, const char* executable,
              int size) {
    ResetGameServices();
    Launcher::Prepare(options, executable);
    const fs::path resources = fs::path(options.assetsDir) / "resources";
    const fs::path capture = resources / "CaptureSprite" / (scene + ".png");
    const fs::path finish = resources / "FinishSprite" / ("Finish" + scene + ".png");
    if (!ScenePictures::Draw(scene, size, capture, finish)) {
        return false;
    }
    std::printf("%s\n%s\n", capture.string().c_str(), finish.string().c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string assets;
    int size = 256;
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "herd_pictures: unknown option %s\n"
                         "usage: herd_pictures --assets DIR [--size SIZE] [Scene ...]\n",
                         arg.c_str());
            return 1;
        } else {
            scenes.push_back(arg);
        }
    }
    if (assets.empty() || !fs::is_directory(fs::path(assets) / "screens") || size < 16) {
        std::fprintf(stderr, "herd_pictures: --assets must name a directory with screens/, and "
                             "--size be 16 or more\n");
        return 1;
    }
    if (scenes.empty()) {
        const std::regex name("Scene[0-9]+");
        for (const auto& entry : fs::directory_iterator(fs::path(assets) / "screens")) {
            if (std::regex_match(entry.path().stem().string(), name)) {
                scenes.push_back(entry.path().stem().string());
            }
        }
        std::sort(scenes.begin(), scenes.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(5)) < std::stoi(b.substr(5));
        });
    }

    assets = fs::absolute(assets).string();
    fs::path data = fs::temp_directory_path() / ("herd_pictures." + std::to_string(getpid()));
    RunOptions options;
    options.assetsDir = assets;
    options.dataDir = data.string();

    int status = 0;
    try {
        WindowSettings settings;
        settings.hidden = true;
        settings.width = size;
        settings.height = size;
        Window window(settings);
        for (const std::string& scene : scenes) {
            if (!Pictures(scene, options, argv[0], size)) {
                std::fprintf(stderr, "herd_pictures: %s: no pictures\n", scene.c_str());
                status = 2;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "herd_pictures: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
