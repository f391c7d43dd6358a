#pragma once
// The game put together: engine, store, assets, publisher kit and the bootstrap scene.
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "content/project_settings.h"
#include "platform/engine.h"
#include "platform/physics.h"

// What a launch knows of its assets before the game is made: the project settings, and whether
// the files were trusted by their stamp or validated in full just now.
struct CheckedAssets {
    ProjectSettings settings;
    std::string stamp;
    bool trusted = false;
};
// Assets that passed validation and have not changed since are trusted: only the project settings
// are read. Anything else is validated in full. Throws AssetLoadError (exit 3) naming the file and
// pointer. Touches no running game, so it may run while the window is made.
CheckedAssets CheckAssets(const RunOptions& options);

class GameApp {
public:
    // Throws AssetLoadError (exit 3) or StorageError (exit 4).
    explicit GameApp(const RunOptions& options);
    GameApp(const RunOptions& options, CheckedAssets assets);  // throws StorageError
    ~GameApp();

    Engine& engine() { return *m_engine; }
    const ProjectSettings& settings() const { return m_settings; }
    const std::string& storeNotice() const { return m_storeNotice; }
    bool firstRun() const { return m_firstRun; }
    // The save as the run found it, before the game touched it.
    const std::vector<std::pair<std::string, int>>& startSave() const { return m_startSave; }

    // Boots the bootstrap scene (build index 0). Throws AssetLoadError (exit 3) when it cannot be built.
    void Boot();
    // A scene that could not be built at run time leaves the player nothing to play: it is an
    // asset error (AssetLoadError, exit 3, naming the file), and the assets' stamp is dropped so
    // that the next launch validates them. Runners call it after every frame.
    void CheckScenes();

private:
    RunOptions m_options;
    ProjectSettings m_settings;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<PhysicsScene> m_physics;  // after the engine: goes first
    std::string m_shapesFile;  // the shapes' features kept across launches
    std::string m_storeNotice;
    std::string m_stamp;
    bool m_firstRun = false;
    std::vector<std::pair<std::string, int>> m_startSave;
};

// Loads and validates project settings and every scene of the build list; errors go to `errors`.
bool ValidateAssets(const std::string& assetsDir, AssetErrors& errors, ProjectSettings* settings = nullptr);

// Runs a whole run, turning what escapes it into the command's exit code with a message naming
// the cause (bad assets 3, unusable save data 4, anything else 1).
int RunGuarded(const std::function<int()>& run);
void PrintAssetErrors(const AssetErrors& errors);
// Closes the run's trace; a trace that could not be written whole turns a good exit into 1, with
// the reason.
int CloseTrace(const RunOptions& options, int code);

int RunHeadless(const RunOptions& options);
// Reads and checks a recording for --replay; null (and the reason on stderr) when it cannot be
// replayed here.
std::shared_ptr<const struct Tape> LoadReplay(const std::string& path, const std::string& assetsDir);
// `options` made ready for their run: a replay's recording read and checked, and its run's options
// taken over. False (the reason on stderr, exit 2) when the recording cannot be replayed.
bool PrepareReplay(RunOptions& options);
int RunProgress(const std::string& dataDir, const std::string& assetsDir, bool reset);
// Validates every asset file and lists every error (exit 3). With `stampBesideBinary`, assets that
// pass are stamped beside the running binary, so that its launches trust them from the first on.
int RunValidate(const std::string& assetsDir, bool stampBesideBinary = false);

// The offline publisher kit behind the game's publisher services (publisher_setup.cpp).
void InstallPublisherKit(const RunOptions& options, const ProjectSettings& settings);
void UninstallPublisherKit();
// The privacy and terms addresses of the project settings, given to the publisher manager.
void ApplyPublisherLinks(const ProjectSettings& settings);
