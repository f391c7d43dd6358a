// A scene's tree kept between launches: taken up again exactly as it was kept, and never when it
// was kept for other assets or has been cut or damaged since; the builder then builds from it
// instead of reading the scene file, and keeps one when it has none.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/component_registry.h"
#include "content/day_builder.h"
#include "content/scene_builder.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "support/headless_world.h"

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

namespace {

// Saves a scene tree to bytes under a key and restores it, then runs the scene builder with an
// in-memory map in place of the kept files. The key is a stamp, a newline and the scene file's
// path, and a tree is expected back only under the key it was saved with. Sample supplies the tree
// for the round trip, for the damaged copies and for the builds. Successive builds in one test
// share the map, so what one build writes or the test plants is what the next one reads.
SceneNodes Sample() {
    Node box = scene_doc::Obj("Box", {1.5f, -2.0f, 0.25f});
    box.tag = "Untagged";
    box.rotation = {0.0f, 90.0f, 0.0f};
    // The fields mix a fraction, a whole number, a bool, text, null and nested arrays, so the
    // round trip covers each of these. The closing false leaves the component disabled, which the
    // round trip checks as well.
    scene_doc::AddComponent(box, "Packer",
                            {{"speed", 2.5},
                             {"boxes", 3},
                             {"open", true},
                             {"title", "Lunch"},
                             {"none", nullptr},
                             {"rows", Value::Array({{{"count", 1}}, Value::Array({1, 2})})}},
                            false);
    Node lid = scene_doc::Obj("Lid");
    lid.active = false;
    lid.scale = {2.0f, 1.0f, 0.5f};
    scene_doc::AddChild(box, std::move(lid));
    return {"Sample", {std::move(box), scene_doc::Obj("Shelf")}};
}

TEST(KeptTrees, ATreeIsTakenUpAsItWasKept) {
    const std::string bytes = SaveTree(Sample(), "stamp\nscenes/sample.json");
    const std::optional<SceneNodes> back = scene_doc::RestoreTree(bytes, "stamp\nscenes/sample.json");
    // Fatal on failure, since each check below dereferences the restored tree.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Sample");
    EXPECT_EQ(ToJson(*back), ToJson(Sample()));
    EXPECT_FALSE(back->objects[0].components[0].enabled);
    EXPECT_TRUE(back->objects[0].components[0].fields.Find("boxes")->is_integer()) << "whole numbers stay whole";
}

TEST(KeptTrees, AStaleCutOrDamagedCopyGivesNothing) {
    const std::string key = "stamp\nscenes/sample.json";
    const std::string bytes = SaveTree(Sample(), key);
    std::string flipped = bytes;
    // Flips a single bit of the middle byte. XOR with a non-zero mask always changes the byte, so
    // the copy keeps its length and differs in exactly one place.
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    // The first two cases leave the bytes whole and change one half of the key each, the stamp and
    // then the path; the others keep the key and spoil the bytes.
    const struct {
        const char* what;
        std::string bytes, key;
    } cases[] = {
        {"kept for other assets", bytes, "other stamp\nscenes/sample.json"},
        {"kept for another file", bytes, "stamp\nscenes/other.json"},
        {"cut short", bytes.substr(0, bytes.size() - 9), key},
        {"one byte changed", flipped, key},
        {"nothing kept", "", key},
    };
    for (const auto& c : cases) EXPECT_FALSE(scene_doc::RestoreTree(c.bytes, c.key)) << c.what;
}

class KeptTreeBuilds : public ::testing::Test {
protected:
    // Builds the shipped bootstrap (build index 0) with `kept` standing in for the data directory.
    Scene& Build() {
        // Both lambdas work on the fixture's map through this, so trees outlive the builders,
        // which are made anew for each call. A name that is not in the map reads as an empty
        // string.
        KeptTrees trees{"stamp", [this](const std::string& name) { return kept[name]; },
                        [this](const std::string& name, const std::string& bytes) { kept[name] = bytes; }};
        const SceneBuilders builders =
            MakeSceneBuilders(TIFFIN_SOURCE_ASSETS, ComponentRegistry::Game(), SceneFiles::Validated, std::move(trees));
        // Scenes are held by pointer, so a reference returned by an earlier call stays valid when
        // the vector grows.
        scenes.push_back(std::make_unique<Scene>("Bootstrap", 0));
        builders.build(*scenes.back(), BuildEntry{0, "Bootstrap", "scenes/bootstrap.json"});
        return *scenes.back();
    }
    // The body runs before any member is destroyed, so the engine is still there to take down each
    // scene's roots.
    ~KeptTreeBuilds() override {
        for (const auto& s : scenes)
            for (const auto& root : s->roots()) world.engine.DestroyImmediate(*root);
    }
    // Declared first and therefore destroyed last, after the scenes.
    HeadlessWorld world;
    std::map<std::string, std::string> kept;
    std::vector<std::unique_ptr<Scene>> scenes;
};

TEST_F(KeptTreeBuilds, AKeptTreeStandsInForTheFileAndAMissingOneIsKept) {
    Scene& read = Build();
    ASSERT_EQ(kept.count("scene0.cache"), 1u) << "the first build keeps its tree";
    EXPECT_NE(read.Find("PersistantObject/Screens/UICanvas/Collection/Rewards/Reward0"), nullptr) << "with the collection";

    // Without its components the tree is plain objects, so the build does not depend on a Packer
    // component being registered.
    SceneNodes stand = Sample();
    stand.objects[0].components.clear();
    kept["scene0.cache"] = SaveTree(stand, "stamp\nscenes/bootstrap.json");
    Scene& taken = Build();
    // Box/Lid comes from the planted tree and PersistantObject from the bootstrap file, so the two
    // lookups tell which source was used. Lid is inactive, so Find has to reach inactive objects
    // too.
    EXPECT_NE(taken.Find("Box/Lid"), nullptr);
    EXPECT_EQ(taken.Find("PersistantObject"), nullptr) << "the file was not read";

    // Only the stamp differs from the key Build uses; the path is the same.
    kept["scene0.cache"] = SaveTree(stand, "an older stamp\nscenes/bootstrap.json");
    Scene& again = Build();
    EXPECT_NE(again.Find("PersistantObject"), nullptr) << "a tree kept for other assets is passed over";
}

}  // namespace
