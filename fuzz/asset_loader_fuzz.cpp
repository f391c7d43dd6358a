// libFuzzer target: arbitrary bytes as every kind of asset file. Each input is written as
// project.json, food/catalogue.json, a scene, a prefab, a day, a box layout and a controller, read
// back through the same readers the game uses, and checked by every validator in the order the
// game checks them (scene, then showcase and animators against their controllers); documents that
// pass are also built, since a builder may rely on anything the validator let through.
//
//   bash fuzz/seed_corpus.sh CORPUS_DIR      (every shipped asset file)
//   asset_loader_fuzz -max_total_time=600 -max_len=65536 -dict=fuzz/asset_loader_fuzz.dict CORPUS_DIR
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/asset_errors.h"
#include "content/component_registry.h"
#include "content/controller_loader.h"
#include "content/day_builder.h"
#include "content/flow_checks.h"
#include "content/food_catalogue.h"
#include "content/json_file.h"
#include "content/project_settings.h"
#include "content/scene_builder.h"
#include "content/showcase_content.h"
#include "content/sound_library.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace fs = std::filesystem;

namespace {

struct World {
    fs::path dir;
    Engine engine;
    World() {
        dir = fs::temp_directory_path() / ("tiffin-asset-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir / "food");
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        fs::create_directories(dir / "days");
        fs::create_directories(dir / "controllers");
        // Days name box layouts: the shipped ones are there for a fuzzed day, and boxes/fuzz.json
        // is the input, played by a day of its own.
        fs::copy(fs::path(TIFFIN_SOURCE_ASSETS) / "boxes", dir / "boxes",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Likewise the shipped controllers, for animators of a fuzzed scene; controllers/fuzz.json
        // is the input.
        fs::copy(fs::path(TIFFIN_SOURCE_ASSETS) / "controllers", dir / "controllers",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ofstream(dir / "days" / "box.json")
            << R"({"name":"Box","coinsReward":1,"miniLevels":[{"type":"RegularLevel","box":"fuzz","sets":[{"food":"Apple","count":1}]}]})";
        // Scene files name the shipped layers and tags; load them once so every input sees the same.
        ProjectSettings settings;
        AssetErrors errors;
        if (LoadProjectSettings(TIFFIN_SOURCE_ASSETS, settings, errors)) ApplyProjectNames(settings);
    }
    ~World() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The shipped build list, for the flow checks' scene names.
const std::vector<BuildEntry>& BuildList() {
    static const std::vector<BuildEntry> list = [] {
        ProjectSettings settings;
        AssetErrors errors;
        LoadProjectSettings(TIFFIN_SOURCE_ASSETS, settings, errors);
        return settings.buildList;
    }();
    return list;
}

// The game's checks of a scene document, in its order: the later ones walk only a tree the scene
// check accepted. A scene that passes them all is built (never loaded: its objects stay dormant).
bool CheckAndBuildScene(World& w, const nlohmann::json& doc, const std::string& file, const BuildContext& ctx, int index) {
    AssetErrors errors;
    const std::optional<scene_doc::SceneNodes> nodes = ReadSceneNodes(doc, file, &ctx, errors);
    if (!nodes) return false;
    ValidateShowcase(doc, file, errors);
    ControllerValidator(w.dir).CheckDocument(doc, file, ComponentRegistry::Game(), errors);
    CheckSceneFlow(doc, file, BuildList(), errors);
    if (!errors.empty()) return false;
    Scene built("Fuzz", index);
    BuildScene(*nodes, ctx, built);
    return true;
}

// A day document that expands is checked and built as a scene.
void ExpandAndBuild(World& w, const std::string& file, const FoodCatalogue& catalogue, const BuildContext& ctx) {
    AssetErrors errors;
    const auto scene = LoadSceneDocument(w.dir, file, catalogue, errors);
    if (!scene || !CheckAndBuildScene(w, *scene, file, ctx, 97)) return;
    // And as the game builds it: straight from the typed tree.
    AssetErrors again;
    if (const auto nodes = ExpandDay(w.dir, file, catalogue, again)) {
        Scene built("Fuzz", 96);
        BuildScene(*nodes, ctx, built);
    }
}

World& TheWorld() {
    static World world;
    return world;
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    for (const char* file : {"project.json", "food/catalogue.json", "scenes/fuzz.json", "prefabs/fuzz.json", "days/fuzz.json",
                             "boxes/fuzz.json", "controllers/fuzz.json", "sounds.json"})
        Write(w.dir / file, data, size);

    {
        ProjectSettings settings;
        AssetErrors errors;
        LoadProjectSettings(w.dir, settings, errors);
    }
    {
        FoodCatalogue catalogue;
        AssetErrors errors;
        if (LoadFoodCatalogue(w.dir, catalogue, errors)) {
            for (const FoodItemData& d : catalogue.all()) (void)LookBounds(d.look);
        }
    }

    // Food templates come from the shipped catalogue (the fuzzed one is another input, and the
    // game's lookup would keep the first one it read), other prefabs from the fuzz directory.
    static const FoodCatalogue shipped = LoadFoodCatalogue(TIFFIN_SOURCE_ASSETS);
    const BuildContext ctx{ComponentRegistry::Game(), [&w](const std::string& n) {
                               return n.rfind("food/", 0) == 0 ? FoodPrefabExists(n, shipped) : PrefabFileExists(w.dir, n);
                           }};
    {
        AssetErrors errors;
        (void)LoadController(w.dir, "fuzz", errors);
    }
    {
        // What the window renders at start, at a low rate: the fuzzer looks for crashes, not sound.
        AssetErrors errors;
        (void)RenderBank(LoadSoundBank(w.dir, errors), 8000);
    }
    ExpandAndBuild(w, "days/fuzz.json", shipped, ctx);
    ExpandAndBuild(w, "days/box.json", shipped, ctx);

    AssetErrors readErrors;
    const auto doc = ReadJsonFile(w.dir, "scenes/fuzz.json", readErrors);
    if (!doc) return 0;
    CheckAndBuildScene(w, *doc, "scenes/fuzz.json", ctx, 99);
    {
        AssetErrors errors;
        const std::optional<scene_doc::Node> prefab = ReadPrefabNode(*doc, "prefabs/fuzz.json", &ctx, errors);
        if (errors.empty()) ControllerValidator(w.dir).CheckDocument(*doc, "prefabs/fuzz.json", ComponentRegistry::Game(), errors);
        if (errors.empty()) CheckSceneFlow(*doc, "prefabs/fuzz.json", BuildList(), errors);
        if (prefab && errors.empty()) {
            Scene scene("FuzzPrefab", 98);
            BuildPrefab(*prefab, ctx, scene, nullptr, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    return 0;
}
