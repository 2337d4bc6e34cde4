#pragma once
// Runs the game from its command-line options: headless for tests, checks and
// bug reports, or in a window when a backend is linked in.

#include "app/RunOptions.h"
#include "platform/storage/DataDirectoryLock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ph {

class Engine;

class Launcher {
public:
    // Exit status: 0 done, 1 bad options (or a data directory that cannot be
    // written or is in use by another instance, an unreadable --replay, an
    // unwritable --record), 2 the first screen could not be loaded (or the
    // --import model was refused), 3 the run
    // did not do its work: autoplay or the playthrough could not finish, the
    // first screen's start-up failed or a save failed (RunScript::Finish).
    static int Main(int argc, const char* const* argv);

    // Sets the data directory and takes its lock (returned: hold it for the
    // run), then the log file, the checks of CheckDataFiles, the assets
    // directory and the type registry. Throws std::runtime_error when the data
    // directory cannot be created or written, another process holds it, or
    // CheckDataFiles refuses it.
    static std::unique_ptr<DataDirectoryLock> Prepare(const RunOptions& options,
                                                      const std::string& executablePath);
    // The data directory's files, its lock held: throws std::runtime_error
    // naming Scene.db when it is a symbolic link, a directory or anything but
    // a regular file; removes (logged) the temporary files that a first copy
    // of it ended by a kill left beside it.
    static void CheckDataFiles();
    // "" when the --record file can be written at the end of the run, else why not.
    static std::string CheckRecordPath(const std::string& path);
    static int RunHeadless(const RunOptions& options);
    // --import: makes the new scene (its notes and warnings on standard error).
    // Returns the exit status when the run ends here: 2 when the model is
    // refused (the reason printed), 0 after printing the scene's name for a
    // plain --headless run; else -1, `options` then opening the new scene.
    static int ImportModel(RunOptions& options);
    // Each .glb or .gltf dropped on the window (Input::TakeDroppedFiles) made
    // a new scene, which then opens; a file refused is logged with its reason
    // and changes nothing. Other files are ignored (logged). Returns what
    // became of each file taken, in order (the browser's page tells the player).
    struct DroppedFile {
        std::string path;
        std::string scene; // the new scene's name; "" when not imported
        std::string error; // why not: the import's reason, or not a model file
    };
    static std::vector<DroppedFile> ImportDroppedFiles(Engine& engine);

    // A windowed run, provided by the backend when it is linked in.
    using WindowedRun = std::function<int(const RunOptions&)>;
    static void SetWindowedRun(WindowedRun run);

    // Clicks the button of the active object `name`, else queues a click on the
    // immediate-mode GUI button with that caption. Returns false when neither exists.
    // `name` may be a path from the top level ("Canvas/Scrollview/Viewport/
    // ButtonContent/PaletteButton") and may end in "#N": the N-th object of that
    // name or path with a button, counted from 1 in creation order.
    static bool Press(Engine& engine, const std::string& name);

    // Puts the simulated ad network of --ads in place for a run: paced by the
    // frames (headless and fixed-step runs) or free-running on the wall clock;
    // viewerCloses when nobody watches the adverts (they close themselves).
    // The network ends with the returned scope.
    struct AdNetworkScope {
        ~AdNetworkScope();
    };
    [[nodiscard]] static AdNetworkScope StartAdNetwork(const RunOptions& options, bool paced,
                                                       bool viewerCloses);

    // A colouring scene ("Scene<N>") opened directly, not from the home
    // screen's gallery, gets what the gallery gives it first: the wallet row
    // and its own table in the game database, when they are missing.
    static void PrepareFirstScreen(const std::string& screen);
    // Opens the first screen, then prepares it; false (the error printed, the
    // database untouched) when it cannot be loaded, which ends the run with
    // status 2.
    static bool OpenFirstScreen(Engine& engine, const std::string& screen);
};

} // namespace ph
