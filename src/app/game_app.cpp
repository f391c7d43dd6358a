#include "app/game_app.h"

#include "app/asset_stamp.h"
#include "app/sound_cue_events.h"
#include "platform/application.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "box/food_item.h"
#include "content/asset_files.h"
#include "content/component_registry.h"
#include "content/controller_loader.h"
#include "content/day_builder.h"
#include "content/day_rewards.h"
#include "content/flow_checks.h"
#include "content/food_catalogue.h"
#include "content/json_file.h"
#include "content/kept_bytes.h"
#include "content/scene_builder.h"
#include "content/showcase_content.h"
#include "content/sound_library.h"
#include "flow/events/all_events.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/key_value_store.h"
#include "platform/screen.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/trace.h"

namespace fs = std::filesystem;

bool ValidateAssets(const std::string& assetsDir, AssetErrors& errors, ProjectSettings* out) {
    const size_t before = errors.list().size();
    if (!fs::is_directory(assetsDir)) {
        errors.Add(assetsDir, "", "assets directory not found");
        return false;
    }
    ProjectSettings settings;
    if (!LoadProjectSettings(assetsDir, settings, errors)) return false;
    ApplyProjectNames(settings);
    const BuildContext ctx{ComponentRegistry::Game(), [&assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
    // The food catalogue first: days, food templates and shelves are made from it.
    if (!ValidateFoodCatalog(assetsDir, errors)) return false;
    const FoodCatalogue& catalogue = ContentCatalogue(assetsDir);
    ControllerValidator controllers(assetsDir);
    // Every sound the scenes, prefabs and cues name must be one the game can play.
    const SoundBank sounds = LoadSoundBank(assetsDir, errors);
    CheckCueEvents(sounds, errors);
    // With no game running, each valid scene is also built once, dormant, so that what only a
    // built tree can tell (button bindings to operations) is checked too.
    std::unique_ptr<Engine> scratch = Engine::TryGet() ? nullptr : std::make_unique<Engine>();
    for (const BuildEntry& entry : settings.buildList) {
        // A scene file with every check, then the objects as the game builds them checked as a
        // file's would be: a day's and the collection's made objects too.
        const std::optional<scene_doc::SceneNodes> nodes = LoadSceneNodes(assetsDir, entry.path, catalogue, &ctx, errors);
        if (!nodes) continue;
        const nlohmann::json doc = ToJson(*nodes);
        const size_t mark = errors.list().size();
        ValidateScene(doc, entry.path, ctx, errors);
        // The later checks walk the tree the scene check has vouched for.
        if (errors.list().size() != mark) continue;
        ValidateShowcase(doc, entry.path, errors);
        CheckSoundReferences(doc, entry.path, sounds, errors);
        CheckSceneFlow(doc, entry.path, settings.buildList, errors);
        controllers.CheckDocument(doc, entry.path, ComponentRegistry::Game(), errors);
        if (scratch && errors.list().size() == mark) {
            Scene trial(entry.name, entry.index);
            try {
                BuildScene(*nodes, ctx, trial);
            } catch (const AssetLoadError& e) {
                for (const AssetError& err : e.errors().list()) errors.Add(entry.path, err.pointer, err.message);
            }
            for (const auto& root : trial.roots()) scratch->DestroyImmediate(*root);
        }
    }
    CheckRewardNames(assetsDir, errors);
    // Every prefab file, whether or not a scene names it yet.
    for (const std::string& rel : ListJsonFiles(assetsDir, "prefabs", errors)) {
        auto doc = ReadJsonFile(assetsDir, rel, errors);
        if (!doc) continue;
        const size_t mark = errors.list().size();
        ValidatePrefab(*doc, rel, ctx, errors);
        if (errors.list().size() == mark) controllers.CheckDocument(*doc, rel, ComponentRegistry::Game(), errors);
        if (errors.list().size() == mark) CheckSceneFlow(*doc, rel, settings.buildList, errors);
        CheckSoundReferences(*doc, rel, sounds, errors);
    }
    controllers.CheckAll(errors);
    scratch.reset();
    if (out) *out = settings;
    return errors.list().size() == before;
}

CheckedAssets CheckAssets(const RunOptions& options) {
    CheckedAssets out;
    out.stamp = TakeAssetStamp(options.assetsDir);
    // The build's stamp beside the binary vouches for the shipped assets from the first launch on;
    // the data directory's for assets an earlier launch validated.
    out.trusted = AssetStampMatches(BinaryStampFile(), out.stamp) || AssetStampMatches(DataDirStampFile(options.dataDir), out.stamp);
    AssetErrors errors;
    if (out.trusted) {
        if (!LoadProjectSettings(options.assetsDir, out.settings, errors)) throw AssetLoadError(std::move(errors));
        ApplyProjectNames(out.settings);
    } else if (!ValidateAssets(options.assetsDir, errors, &out.settings)) {
        throw AssetLoadError(std::move(errors));
    }
    return out;
}

namespace {

// The food catalogue, taken up again from the copy a launch with the same assets and build left in
// the data directory (reading and checking the file was most of a launch's reading), else loaded
// and that copy left for the next launch. Best effort both ways: without it, the file is read.
constexpr std::string_view kKeptCatalogue = "tiffin food catalogue 2";

const FoodCatalogue& StartCatalogue(const RunOptions& options, const std::string& stamp, bool trusted) {
    const std::string& dir = options.assetsDir;
    if (stamp.empty()) return ContentCatalogue(dir);
    const std::string file = (fs::path(options.dataDir) / "catalogue.cache").string();
    bool current = false;
    // Only assets that are vouched for are taken from the copy: others are checked from the file.
    const std::string bytes = trusted ? ReadWholeFile(file) : std::string();
    if (std::optional<KeptReader> in = KeptReader::Open(bytes, kKeptCatalogue, stamp)) {
        std::optional<FoodCatalogue> kept = RestoreFoodCatalogue(*in);
        current = kept && in->Done();
        if (current) KeepContentCatalogue(dir, std::move(*kept));
    }
    const FoodCatalogue& catalogue = ContentCatalogue(dir);
    if (!current) {
        KeptWriter out(kKeptCatalogue, stamp);
        SaveFoodCatalogue(catalogue, out);
        WriteWholeFile(file, std::move(out).Finish());
    }
    return catalogue;
}

// The scene trees a launch with the same assets and build left in the data directory, taken up
// only for assets that are vouched for. Best effort both ways: without them, the scene files are
// read as ever.
KeptTrees KeptSceneTrees(const RunOptions& options, const std::string& stamp, bool trusted) {
    const fs::path dir = options.dataDir;
    return {stamp, [dir, trusted](const std::string& name) { return trusted ? ReadWholeFile((dir / name).string()) : std::string(); },
            [dir](const std::string& name, const std::string& bytes) { WriteWholeFile((dir / name).string(), bytes); }};
}

}  // namespace

GameApp::GameApp(const RunOptions& options) : GameApp(options, CheckAssets(options)) {}

GameApp::GameApp(const RunOptions& options, CheckedAssets assets) : m_options(options), m_settings(std::move(assets.settings)) {
    m_stamp = assets.stamp;
    const std::string& stamp = m_stamp;
    const bool trusted = assets.trusted;

    Application::SetDevKeys(options.devKeys);
    // The screen asked for stands in for the real one, headless and in the window alike.
    if (options.screen) Screen::Set(options.screen->width, options.screen->height, options.screen->dpi);
    EngineConfig config;
    config.seed = options.seed;
    m_engine = std::make_unique<Engine>(config);
    m_physics = std::make_unique<PhysicsScene>();

    auto store = std::make_unique<SqliteStore>(options.dataDir, [this](const std::string& warning) {
        m_storeNotice = warning;
        Log::Warning(warning);
    });
    if (options.startSave) {
        // Before the trace sees writes: putting back the recorded save is not part of the run.
        store->DeleteAll();
        for (const auto& [key, value] : *options.startSave) store->SetInt(key, value);
        store->Flush();
    }
    m_startSave = store->Entries();
    m_firstRun = m_startSave.empty();
    store->onWrite = [](std::string_view key, int value) { Trace::StoreLine(key, value); };
    m_engine->SetStore(std::move(store));
    if (!trusted) StoreAssetStamp(DataDirStampFile(options.dataDir), stamp);  // the data directory exists now
    // Shapes an earlier launch met are built from its copy of their features, not computed again
    // (a copy this build cannot use is ignored: the features are computed as on a first launch).
    m_shapesFile = (std::filesystem::path(options.dataDir) / "shapes.cache").string();
    if (const std::string shapes = ReadWholeFile(m_shapesFile); !shapes.empty()) m_physics->LoadShapeFeatures(shapes);

    SceneManager& scenes = m_engine->scenes();
    scenes.SetBuildList(m_settings.buildList);
    SceneBuilders builders =
        MakeSceneBuilders(options.assetsDir, ComponentRegistry::Game(), SceneFiles::Validated, KeptSceneTrees(options, stamp, trusted));
    scenes.SetBuilder(std::move(builders.build));
    scenes.SetPreparer(std::move(builders.prepare));
    Prefabs::SetBuilder(MakePrefabBuilder(options.assetsDir, ComponentRegistry::Game()));
    InstallControllerLoader(options.assetsDir);
    const FoodCatalogue& catalogue = StartCatalogue(options, stamp, trusted);
    FoodItem::SetDataResolver([&catalogue](FoodItemType t) { return catalogue.Find(t); });
    InstallPublisherKit(options, m_settings);
    // Read only if a damaged save needs its global level number worked out again.
    SimpleSaveSystem::SetDayLengths([assetsDir = options.assetsDir, list = m_settings.buildList](int sceneIndex) {
        for (const BuildEntry& entry : list)
            if (entry.index == sceneIndex) return DayBoxCount(assetsDir, entry.path);
        return 0;
    });
}

GameApp::~GameApp() {
    // Best effort, and no sync: a lost copy only costs the next launch the computing.
    if (m_physics->shapeFeaturesComputed() > 0) WriteWholeFile(m_shapesFile, m_physics->SaveShapeFeatures());
    m_physics.reset();
    m_engine.reset();
    Prefabs::SetBuilder(nullptr);
    Animator::SetControllerLoader(nullptr);
    FoodItem::SetDataResolver(nullptr);
    SimpleSaveSystem::SetDayLengths(nullptr);
    UninstallPublisherKit();
}

void GameApp::Boot() {
    m_engine->scenes().LoadImmediate(0);
    CheckScenes();
    ApplyPublisherLinks(m_settings);
}

void GameApp::CheckScenes() {
    const std::exception_ptr failure = m_engine->scenes().buildFailure();
    if (!failure) return;
    DropAssetStamps(m_options.dataDir, m_stamp);
    std::rethrow_exception(failure);
}
