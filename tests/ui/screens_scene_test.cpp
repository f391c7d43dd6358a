// The screens as laid out in the bootstrap scene: built with the real managers, switched by the
// real game flow, and the win screen's next button pressed with a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/scene_builder.h"
#include "flow/counters.h"
#include "flow/game_manager.h"
#include "flow/simple_save_system.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "publisher/offline_publisher_kit.h"
#include "support/headless_world.h"
#include "support/offline_kit.h"
#include "ui/ui_manager.h"

// Builds the bootstrap scene from its JSON in a headless engine and plays one day on it, up to the
// load of the next. The fixture's scene builder turns a document into nodes and the nodes into
// objects; index 0 gets the real document, the day scenes an empty one. Tests find objects by path
// in the persistent scene and step the world by frames or seconds. The build context and the
// document are fixture members because the builder uses them at load time, after the constructor
// has returned.
void RegisterUIComponents(ComponentRegistry& r);

namespace {

using nlohmann::json;

// A lookup key: it has to match the object names in the scene data letter by letter.
const std::string kUi = "PersistantObject/Screens/UICanvas";

// A file that cannot be opened needs no check here: json::parse throws on the empty input, and the
// test fails before a scene is built.
json ReadAsset(const std::string& relative) {
    std::ifstream in(std::string(TIFFIN_SOURCE_ASSETS) + "/" + relative);
    return json::parse(in);
}

// The bootstrap scene, with the screens in their place under the persistent object.
json BootstrapWithScreens() { return ReadAsset("scenes/bootstrap.json"); }

ComponentRegistry GameAndUi() {
    ComponentRegistry r = ComponentRegistry::Game();
    RegisterUIComponents(r);
    return r;
}

class ScreensSceneTest : public ::testing::Test {
protected:
    ScreensSceneTest() {
        Input::SetSource(script);
        world.OpenSave();
        SceneManager& scenes = engine.scenes();
        // Only the names of the day entries matter; "d1" and "d2" name no asset, since the builder
        // makes those documents itself.
        scenes.SetBuildList({{0, "Bootstrap", "scenes/bootstrap.json"}, {1, "Day01", "d1"}, {2, "Day02", "d2"}});
        // Day scenes stand empty here: only the screens and the managers are under test.
        scenes.SetBuilder([this](Scene& scene, const BuildEntry& entry) {
            const json doc = entry.index == 0 ? boot : json{{"name", entry.name}, {"objects", json::array()}};
            try {
                AssetErrors errors;
                const auto nodes = ReadSceneNodes(doc, entry.path, &ctx, errors);
                if (!nodes) throw AssetLoadError(errors);
                BuildScene(*nodes, ctx, scene);
            } catch (const AssetLoadError& e) {
                // Puts the collected asset errors into the test output; the rethrow keeps a failed
                // load from passing as a finished one.
                ADD_FAILURE() << e.errors().Joined();
                throw;
            }
        });
    }
    // The source was installed through a static call, so it is taken back before the next test.
    ~ScreensSceneTest() override { Input::Reset(); }

    // Throws on an unknown path, so a renamed object is reported by name. An empty path leaves a
    // trailing slash, which Shown uses to reach the canvas itself.
    GameObject& Object(const std::string& path) {
        GameObject* o = engine.scenes().persistentScene().Find(kUi + "/" + path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    const std::string& Text(const std::string& path) { return Object(path).GetComponent<TextLabel>()->text(); }
    // Lists names in child order, so expected lists must follow the order of the screens in the
    // scene.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& child : Object("").children())
            if (child->activeSelf()) out.push_back(child->name);
        return out;
    }

    OfflineKitForTest kit;
    HeadlessEngine world;
    Engine& engine = world.engine;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    ComponentRegistry registry = GameAndUi();
    // Made from the registry, which must therefore be declared above it.
    BuildContext ctx{registry, nullptr};
    json boot = BootstrapWithScreens();
};

TEST_F(ScreensSceneTest, TheScreensAreValidSceneData) {
    AssetErrors errors;
    ValidateScene(boot, "scenes/bootstrap.json", ctx, errors);
    EXPECT_TRUE(errors.empty()) << errors.Joined();
}

TEST_F(ScreensSceneTest, ADayFromLoadingToTheNextDayThroughTheNextButton) {
    engine.scenes().LoadImmediate(0);
    world.Frames(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"LoadingScreen"}) << "never a blank screen at start";

    world.Seconds(1.0);
    ASSERT_EQ(GameManager::Instance()->State, GameState::NewDayLoaded);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ActiveScreen"});
    EXPECT_EQ(Text("ActiveScreen/TopBar/LevelText"), "Level- 1");
    // The box is played below the bar: the middle of the screen must reach the world.
    EXPECT_FALSE(EventSystem::IsPointerOverWidget({540, 1170}));

    CoinManager::Instance()->UpdateCoins(25);
    GameManager::Instance()->ChangeGameState(GameState::DayCompleted, 0.0f);
    // One frame applies the requested state, the next shows its screens.
    world.Frames(2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"WinScreen", "CoinScreen"}));
    EXPECT_EQ(Text("WinScreen/Panel/FinalCoinsText"), "+25");
    EXPECT_EQ(Text("CoinScreen/CoinsText"), "0");

    Button& next = *Object("WinScreen/NextButton").GetComponent<Button>();
    const glm::vec2 at = next.gameObject().GetComponent<RectTransform>()->screenRect().center();
    ASSERT_EQ(EventSystem::ButtonAt(at), &next) << "nothing covers the next button";
    int nextRaised = 0;
    struct Count {
        int& n;
        void On() { ++n; }
    } count{nextRaised};
    // The subscription points at count, so count is declared first and outlives it.
    Subscription hearsNext = WinScreenUIEvents::s_NextButtonClicked_event.Listen<&Count::On>(&count);
    script->Tap(engine.frameCount() + 1, at);
    // Lands while the first press is still being played out; a second event here would leave the
    // day twice.
    script->Tap(engine.frameCount() + 10, at);
    // The event comes about 2 s after the press. By then the 25 coins are added to a saved total
    // of 0 and the day number has gone from 1 to 2.
    world.Seconds(2.1);
    hearsNext.Reset();
    EXPECT_EQ(nextRaised, 1);
    EXPECT_EQ(Text("CoinScreen/CoinsText"), "25");
    EXPECT_EQ(engine.store().GetInt(SimpleSaveSystem::s_DayNum_Key, 0), 2);

    // Loading follows about 1 s after the event, so it is up by 3.1 s.
    world.Seconds(1.0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"LoadingScreen"});
    world.Seconds(1.0);
    ASSERT_EQ(engine.scenes().activeScene()->name(), "Day02");
    EXPECT_EQ(Shown(), std::vector<std::string>{"ActiveScreen"});
    EXPECT_EQ(Text("ActiveScreen/TopBar/LevelText"), "Level- 2");
}

}  // namespace
