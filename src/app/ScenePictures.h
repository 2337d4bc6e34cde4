#pragma once
// The gallery pictures of a colouring screen, drawn offscreen by the game's
// own renderer, without the user interface, square:
//   capture  the scene in progress (half its colours painted, the rest white)
//   finish   the finished, animated herd a second into its clip
// Draw needs a current OpenGL context (a window's, shown or hidden) and a
// prepared run (Launcher::Prepare). The shipped pictures are made by
// tools/content/pictures/herd_pictures; an imported scene's are drawn at the
// start of a windowed run that finds them missing (DrawImported), into its own
// folder imports/<name>/ as Capture.png and Finish.png.

#include <filesystem>
#include <string>

namespace ph {

class ScenePictures {
public:
    static constexpr int kSize = 256; // the shipped pictures' size

    // Opens the screen in an engine of its own and writes the two pictures;
    // false (logged) when it does not open or is not a colouring screen.
    static bool Draw(const std::string& scene, int size, const std::filesystem::path& capture,
                     const std::filesystem::path& finish);
    // An imported scene's pictures, drawn from a copy of its screen and files
    // (and the list of imported scenes) in a temporary data directory (opening
    // a scene writes to the game database: the player's is left alone), then
    // the run's data directory is set back. Failures are logged; its tiles
    // then stay plain.
    static bool DrawImported(const std::string& scene);
    // Whether both of an imported scene's pictures are in its folder.
    static bool HasImported(const std::string& scene);
};

} // namespace ph
