#include "app/Launcher.h"

#include "importing/ImportedScenes.h"
#include "importing/ModelImport.h"

#include "app/GameTypes.h"
#include "app/RunScript.h"
#include "app/TouchRecording.h"
#include "database/DbConnections.h"
#include "database/DbThread.h"
#include "database/GameDatabase.h"
#include "home/SceneFacts.h"
#include "home/SoundSwitch.h"
#include "platform/3d/GltfModelCache.h"
#include "platform/EngineTypes.h"
#include "platform/ads/SimulatedAdProvider.h"
#include "platform/base/Log.h"
#include "platform/core/Engine.h"
#include "platform/core/ImmediateGui.h"
#include "platform/storage/DataDirectoryLock.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#ifndef PH_SOURCE_ASSETS
#define PH_SOURCE_ASSETS "assets"
#endif

namespace ph {

namespace {
Launcher::WindowedRun& WindowedRunStorage() {
    static Launcher::WindowedRun run;
    return run;
}
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
constexpr int kDefaultHeadlessFrames = 600;
} // namespace

// [SECTION] Preparing a run: the data directory, the assets, the record file

void Launcher::SetWindowedRun(WindowedRun run) {
    WindowedRunStorage() = std::move(run);
}

std::unique_ptr<DataDirectoryLock> Launcher::Prepare(const RunOptions& options,
                                                     const std::string& executablePath) {
    std::string dataDir = options.dataDir.empty() ? Paths::DefaultDataPath() : options.dataDir;
    Paths::SetDataPath(dataDir);
    // Before the log file: a second instance must not rotate the first one's log.
    std::unique_ptr<DataDirectoryLock> lock = DataDirectoryLock::Acquire(Paths::DataPath());
    Log::SetFile(Paths::DataPath() + "/paintedherd.log");
    CheckDataFiles();

    std::string assets = options.assetsDir;
    if (assets.empty()) {
        std::error_code ec;
        auto exe = std::filesystem::weakly_canonical(executablePath, ec);
        auto besideExe = exe.parent_path() / "assets";
        assets = (!ec && std::filesystem::is_directory(besideExe / "screens"))
                     ? besideExe.string()
                     : std::string(PH_SOURCE_ASSETS);
    }
    Paths::SetAssetsPath(assets);
    RegisterGameTypes();
    SoundSwitch::ApplyStored(); // the player's choice, before any screen makes a sound
    return lock;
}

void Launcher::CheckDataFiles() {
    namespace fs = std::filesystem;
    std::string db = GameDatabase::DataFilePath();
    std::error_code ec;
    fs::file_status status = fs::symlink_status(db, ec);
    if (fs::is_symlink(status)) {
        // SQLite would follow it: the saves would land wherever it points.
        throw std::runtime_error("the database " + db +
                                 " is a symbolic link, which is not written through; "
                                 "put the database file itself there");
    }
    if (fs::is_directory(status)) {
        throw std::runtime_error("the database " + db + " is a directory, not a database file");
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw std::runtime_error("the database " + db + " is not a regular file");
    }
    for (const std::string& leftover : Files::RemoveLeftoverTemporaries(db)) {
        Log::Warning("removed " + leftover + ", left by a first copy that did not finish");
    }
}

std::string Launcher::CheckRecordPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file(path);
    if (fs::is_directory(file, ec)) {
        return "--record " + path + ": is a directory";
    }
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) {
        return "--record " + path + ": no directory " + dir.string();
    }
    if (fs::exists(file, ec) ? ::access(path.c_str(), W_OK) != 0
                             : ::access(dir.c_str(), W_OK | X_OK) != 0) {
        return "--record " + path + ": cannot be written (" + std::strerror(errno) + ")";
    }
    return {};
}

// [SECTION] --press: a button clicked by its name or path

bool Launcher::Press(Engine& engine, const std::string& name) {
    // "Name", "Top/Child/Name" (a path from the top level), either with "#N":
    // the N-th such object with a button (from 1), in creation order.
    std::string target = name;
    std::size_t index = 1;
    if (std::size_t hash = name.rfind('#');
        hash != std::string::npos && hash + 1 < name.size() &&
        name.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
        target = name.substr(0, hash);
        index = std::stoul(name.substr(hash + 1));
    }
    bool byPath = target.find('/') != std::string::npos;
    std::size_t seen = 0;
    bool named = false;
    for (SceneObject* o : engine.AllObjects()) {
        if (byPath ? o->Path() != target : o->name != target) {
            continue;
        }
        named = true;
        Button* button = o->Get<Button>();
        if (!button || ++seen != index) {
            continue;
        }
        // The pointer stands on the button, as after a real tap (the coin
        // rewards fly from where the player tapped).
        if (auto* rect = o->Get<UiRect>()) {
            Vec3 centre = rect->worldPivot();
            engine.input.SetMouse(Vec2(centre.x, centre.y), false);
        }
        try {
            button->Click();
        } catch (const std::exception& e) {
            Log::Error("click on '" + name + "' failed: " + e.what());
        }
        return true;
    }
    if (named) {
        Log::Warning("--press " + name + ": " + std::to_string(seen) +
                     " such button(s) on the screen");
        return false;
    }
    if (auto* gui = dynamic_cast<HeadlessGui*>(&engine.gui())) {
        gui->Press(name);
        return true;
    }
    return false;
}

// [SECTION] The simulated ad network

Launcher::AdNetworkScope::~AdNetworkScope() {
    AdProvider::Set(nullptr);
}

Launcher::AdNetworkScope Launcher::StartAdNetwork(const RunOptions& options, bool paced,
                                                  bool viewerCloses) {
    SimulatedAdProvider::Settings settings;
    settings.mode =
        SimulatedAdProvider::ParseMode(options.ads).value_or(SimulatedAdProvider::Mode::Fill);
    settings.paced = paced;
    settings.viewerCloses = viewerCloses;
    // The house adverts show the shipped colouring scenes.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(Paths::AssetsPath() + "/screens", ec)) {
        std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".json" && name.rfind("Scene", 0) == 0) {
            settings.houseScenes.push_back(name);
        }
    }
    std::sort(settings.houseScenes.begin(), settings.houseScenes.end());
    // Named as the herds are on the gallery (read when an advert shows).
    settings.houseName = [](const std::string& scene) { return SceneFacts::DisplayName(scene); };
    AdProvider::Set(std::make_unique<SimulatedAdProvider>(std::move(settings)));
    return {};
}

// [SECTION] The first screen

int Launcher::ImportModel(RunOptions& options) {
    ModelImport::Result made;
    try {
        made = ModelImport::Import(options.importFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot import %s\n", e.what());
        Log::Error(std::string("cannot import ") + e.what());
        return 2;
    }
    for (const std::string& note : made.notes) {
        std::fprintf(stderr, "paintedherd: %s\n", note.c_str());
    }
    for (const std::string& warning : made.warnings) {
        std::fprintf(stderr, "paintedherd: warning: %s\n", warning.c_str());
    }
    if (options.headless && !options.autoplay && options.presses.empty() && options.frames < 0) {
        std::printf("%s\n", made.name.c_str());
        return 0;
    }
    std::fprintf(stderr, "paintedherd: imported as %s\n", made.name.c_str());
    options.screen = made.name;
    options.screenGiven = true;
    return -1;
}

std::vector<Launcher::DroppedFile> Launcher::ImportDroppedFiles(Engine& engine) {
    std::vector<DroppedFile> done;
    for (const std::string& path : engine.input.TakeDroppedFiles()) {
        DroppedFile& file = done.emplace_back(DroppedFile{path, "", ""});
        std::string extension = std::filesystem::path(path).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".glb" && extension != ".gltf") {
            file.error = "not a glTF model (.glb, .gltf)";
            Log::Warning("a dropped file that is not a glTF model (.glb, .gltf) is ignored: " +
                         path);
            continue;
        }
        try {
            ModelImport::Result made = ModelImport::Import(path);
            Log::Info("imported " + path + " as " + made.name);
            file.scene = made.name;
            engine.LoadScreen(made.name);
        } catch (const std::exception& e) {
            file.error = e.what();
            Log::Error(std::string("cannot import ") + e.what());
        }
    }
    return done;
}

void Launcher::PrepareFirstScreen(const std::string& screen) {
    bool isScene = (screen.size() > 5 && screen.rfind("Scene", 0) == 0 &&
                    screen.find_first_not_of("0123456789", 5) == std::string::npos) ||
                   ImportedScenes::Exists(screen);
    if (!isScene) {
        return;
    }
    try {
        GameDatabase::PrepareScene(screen);
    } catch (const std::exception& e) {
        Log::Error("cannot prepare the game database for " + screen + ": " + e.what());
    }
}

bool Launcher::OpenFirstScreen(Engine& engine, const std::string& screen) {
    try {
        engine.OpenScreen(screen);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: cannot open screen '%s': %s\n", screen.c_str(),
                     e.what());
        return false;
    }
    // Only for a screen that loaded, and still before its start reads the table:
    // a screen that does not exist leaves the stored file as it was.
    PrepareFirstScreen(screen);
    return true;
}

// [SECTION] Running: headless, and the entry point

int Launcher::RunHeadless(const RunOptions& options) {
    AdNetworkScope ads = StartAdNetwork(options, true, true);
    Engine engine;
    AddEnginePasses(engine);
    std::optional<TouchRecording> replay;
    if (!options.replay.empty()) {
        try {
            replay = TouchRecording::Load(options.replay);
            engine.screenSize = replay->screenSize;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "paintedherd: %s\n", e.what());
            return 1;
        }
    }
    if (options.windowWidth > 0) {
        engine.screenSize = Vec2(options.windowWidth, options.windowHeight);
    }
    if (!OpenFirstScreen(engine, options.screen)) {
        return 2;
    }
    RunScript driver(engine, options, replay ? &*replay : nullptr);
    int frames = driver.FrameLimit(kDefaultHeadlessFrames);
    for (int frame = 1; frame <= frames && !driver.Finished(); ++frame) {
        driver.BeforeFrame(frame);
        engine.Step(kHeadlessFrameSeconds);
        // Headless frames are steps of game time, not of the clock: what a
        // frame saves is on the disk before the next, as on a disk faster
        // than a frame, so that a run and its replay see the same frames.
        DbThread::WaitIdle();
        driver.AfterFrame();
    }
    return driver.Finish();
}

int Launcher::Main(int argc, const char* const* argv) {
    std::string error;
    std::optional<RunOptions> options = RunOptions::Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "paintedherd: %s\n\n%s", error.c_str(), RunOptions::Usage().c_str());
        return 1;
    }
    if (options->help) {
        std::cout << RunOptions::Usage();
        return 0;
    }
    if (!options->record.empty()) {
        if (std::string problem = CheckRecordPath(options->record); !problem.empty()) {
            std::fprintf(stderr, "paintedherd: %s\n", problem.c_str());
            return 1;
        }
    }
    // Held until the run ends: one player per data directory.
    std::unique_ptr<DataDirectoryLock> lock;
    try {
        lock = Prepare(*options, argc > 0 ? argv[0] : "paintedherd");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paintedherd: %s\n", e.what());
        return 1;
    }
    if (!options->importFile.empty()) {
        if (int status = ImportModel(*options); status >= 0) {
            return status;
        }
    }
    if (!options->screenGiven &&
        !Files::Exists(Paths::AssetsPath() + "/screens/" + options->screen + ".json")) {
        // Until the home screen ships, the game opens on its first colouring scene.
        options->screen = "Scene1";
    }
    int status = !options->headless && WindowedRunStorage() ? WindowedRunStorage()(*options)
                                                            : RunHeadless(*options);
    // Every save handed to the database thread lands, and the kept connections
    // close while the data directory is ours. A small log stays beside
    // Scene.db: its commits are synced already (DbConnections).
    DbThread::WaitIdle();
    DbConnections::CloseIdle(DbConnections::kKeepSmallLog);
    GltfModelCache::WriteBuiltHierarchies();
    Log::SetFile(""); // writes the counts of repeated lines
    return status;
}

} // namespace ph
