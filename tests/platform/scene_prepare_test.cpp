// A scene's preparation runs ahead of its load a step a frame, asks which scene once the frame
// that asked has run, skips the frame that completes a load, and is handed over to the load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"

namespace {

class ScenePrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager& scenes = engine.scenes();
        scenes.SetBuildList({{0, "Boot", "scenes/boot.json"}, {1, "Day01", "days/day_01.json"}, {2, "Day02", "days/day_02.json"}});
        scenes.SetPreparer([this](const BuildEntry& entry) -> SceneManager::PrepareStep {
            log.push_back("prepare " + entry.name + "@" + std::to_string(engine.frameCount()));
            return [this, name = entry.name] {
                log.push_back("step " + name + "@" + std::to_string(engine.frameCount()));
                return ++steps >= 3;
            };
        });
        scenes.SetBuilder([this](Scene& scene, const BuildEntry&) {
            log.push_back("build " + scene.name() + "@" + std::to_string(engine.frameCount()));
        });
    }
    Engine engine;
    std::vector<std::string> log;
    int steps = 0;
    int index = 1;
};

TEST_F(ScenePrepareTest, StepsRunOneAFrameFromTheNextFrameAndStopWhenDone) {
    engine.Frame(1.0 / 60);
    engine.scenes().Prepare([this] { return index; });
    index = 2;  // what the rest of the frame saves is what counts
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"prepare Day02@2", "step Day02@2", "step Day02@3", "step Day02@4"}));
}

TEST_F(ScenePrepareTest, AFrameThatCompletesALoadTakesNoStepAndTheLoadEndsThePreparation) {
    engine.Frame(1.0 / 60);
    engine.scenes().Prepare([this] { return index; });
    engine.Frame(1.0 / 60);  // frame 2: the first step
    engine.scenes().LoadSceneAsync(1);
    engine.Frame(1.0 / 60);  // frame 3: the load completes, with no step before it
    engine.Frame(1.0 / 60);  // frame 4: nothing is left to step
    EXPECT_EQ(log, (std::vector<std::string>{"prepare Day01@2", "step Day01@2", "build Day01@3"}));
}

TEST_F(ScenePrepareTest, AnIndexThatNamesNoSceneOnlyDropsThePreparation) {
    engine.scenes().Prepare([] { return 7; });
    for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60);
    EXPECT_TRUE(log.empty());
}

}  // namespace
