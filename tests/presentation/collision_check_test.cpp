// The trigger test helper: a placement point inside its volume hides its mesh and says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box/box_world.h"
#include "content/component_registry.h"
#include "platform/physics.h"
#include "platform/render/mesh_renderer.h"
#include "presentation/test_collision_check.h"
#include "support/json_lines.h"

namespace {

class CollisionCheckTest : public BoxWorld {
protected:
    // A body on `layer` with a mesh, moved by hand (kinematic), far from the volume.
    GameObject& Mover(const std::string& name, const std::string& layer) {
        GameObject& go = engine.CreateObject(name);
        go.SetLayer(Layer(layer));
        go.transform().SetLocalPosition(kAway);
        auto& collider = go.AddComponent<BoxCollider>();
        collider.size = {0.2f, 0.2f, 0.2f};
        collider.RefreshShape();
        go.AddComponent<Rigidbody>().SetKinematic(true);
        go.AddComponent<MeshRenderer>();
        return go;
    }
    std::vector<std::string> Logs() const {
        std::vector<std::string> out;
        for (const nlohmann::json& j : JsonLines(trace))
            if (j["kind"] == "log") out.push_back(j["text"]);
        return out;
    }
    static constexpr glm::vec3 kAway{10.0f, 0.0f, 0.0f};
};

TEST_F(CollisionCheckTest, APlacementPointInsideHidesItsMeshUntilItLeavesAndOtherLayersAreLeftAlone) {
    Volume("Check", {0, 0, 0}, {1, 1, 1}, 0).AddComponent<TestCollisionCheck>();
    GameObject& point = Mover("Point", TagsAndLayers::PlacementPoint_layer);
    GameObject& food = Mover("Food", TagsAndLayers::FoodItem_layer);
    Frames(2);

    point.transform().SetLocalPosition({0, 0, 0});
    food.transform().SetLocalPosition({0.2f, 0, 0});
    Seconds(0.1);
    EXPECT_FALSE(point.GetComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(food.GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Touching"}));

    point.transform().SetLocalPosition(kAway);
    food.transform().SetLocalPosition(kAway);
    Seconds(0.1);
    EXPECT_TRUE(point.GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Touching", "Not Touching"}));
}

// Kept although no shipped scene uses them: the game's own markers and helpers, which scene files
// may name.
TEST(NamedComponents, SceneFilesMayNameTheMarkersAndHelpersNoShippedSceneUses) {
    for (const char* type : {"FoodArrangerRaycast", "FoodItemCollision", "SpecialItemsSet", "GemScreenUI", "TestCollisionCheck"}) {
        SCOPED_TRACE(type);
        const auto component = ComponentRegistry::Game().Create(type);
        ASSERT_NE(component, nullptr);
        EXPECT_STREQ(component->TypeName(), type);
    }
}

}  // namespace
