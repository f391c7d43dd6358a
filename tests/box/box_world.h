#pragma once
// A small headless world for the box's components: the shared headless world (engine, physics,
// the project's layer names), food made in code on the FoodItem layer, and the trace captured so
// that tests read the events that were raised, in order.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "box/food_item.h"
#include "flow/events/tags_and_layers.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/layers.h"
#include "platform/physics.h"
#include "platform/trace.h"
#include "support/headless_world.h"
#include "support/json_lines.h"

// Runs an action in the per-frame phase, where clicks and routines act: after that frame's physics,
// before its destruction sweep.
class FrameAction : public Component {
    TIFFIN_COMPONENT(FrameAction)
    std::function<void()> action;

protected:
    void OnFrame() override {
        if (auto a = std::exchange(action, nullptr)) a();
    }
};

class BoxWorld : public ::testing::Test, public HeadlessWorld {
protected:
    BoxWorld() { Trace::CaptureToString(&trace); }
    ~BoxWorld() override { Trace::CaptureToString(nullptr); }

    // One frame in which `action` runs as a button click would.
    void InFrame(std::function<void()> action) {
        if (!m_actor) m_actor = &engine.CreateObject("FrameAction").AddComponent<FrameAction>();
        m_actor->action = std::move(action);
        Frames(1);
    }

    static int Layer(const std::string& name) { return Layers::NameToLayer(name); }

    // A kind of food made up for the test; the record lives as long as the fixture.
    const FoodItemData& Kind(PlacementType footprint, bool canStack = false, int calories = 0, FoodItemType type = FoodItemType::Apple) {
        FoodItemData& d = m_kinds.emplace_back();
        d.Type = type;
        d.RequiredPlacementType = footprint;
        d.CanStack = canStack;
        d.Calories = calories;
        return d;
    }

    // A food item on the FoodItem layer: a box collider of `size` and, with `body`, a kinematic
    // rigid body, as the food templates have.
    FoodItem& Food(const std::string& name, const FoodItemData& kind, glm::vec3 position = {0, 0, 0}, glm::vec3 size = {0.5f, 0.5f, 0.5f},
                   bool body = true) {
        GameObject& go = engine.CreateObject(name);
        go.SetLayer(Layer(TagsAndLayers::FoodItem_layer));
        go.transform().SetLocalPosition(position);
        auto& collider = go.AddComponent<BoxCollider>();
        collider.size = size;
        collider.RefreshShape();
        if (body) go.AddComponent<Rigidbody>().SetKinematic(true);
        auto& item = go.AddComponent<FoodItem>();
        item.SetData(&kind);
        return item;
    }

    // A trigger volume of `size` at `position`, on `layer`, under `parent` (or a root).
    GameObject& Volume(const std::string& name, glm::vec3 position, glm::vec3 size, int layer, GameObject* parent = nullptr) {
        GameObject& go = parent ? parent->CreateChild(name) : engine.CreateObject(name);
        go.SetLayer(layer);
        go.transform().SetLocalPosition(position);
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        c.RefreshShape();
        c.SetTrigger(true);
        return go;
    }

    FeedbackPlayer& Feedback(GameObject& parent, const std::string& name) {
        return parent.CreateChild(name).AddComponent<FeedbackPlayer>();
    }

    // "Owner.s_Event [args]" for every event raise traced since the test began whose name holds
    // `filter`.
    std::vector<std::string> Events(const std::string& filter = "") const {
        std::vector<std::string> out;
        for (const nlohmann::json& j : JsonLines(trace)) {
            if (j["kind"] != "event") continue;
            const std::string name = j["name"];
            if (name.find(filter) == std::string::npos) continue;
            out.push_back(j["args"].empty() ? name : name + " " + j["args"].dump());
        }
        return out;
    }
    // Frame and time of the first raise of `name` with `args` (any args when null); frame -1 if none.
    std::pair<int, double> WhenRaised(const std::string& name, const nlohmann::json& args = nullptr) const {
        for (const nlohmann::json& j : JsonLines(trace)) {
            if (j["kind"] == "event" && j["name"] == name && (args.is_null() || j["args"] == args))
                return {j["frame"].get<int>(), j["t"].get<double>()};
        }
        return {-1, 0.0};
    }
    void ClearTrace() { trace.clear(); }

    std::string trace;

private:
    std::deque<FoodItemData> m_kinds;
    FrameAction* m_actor = nullptr;
};
