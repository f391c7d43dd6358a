// Finding components by type and running the frame hooks: both go through lists the engine keeps
// up to date as components come and go, so what they see must match the object model exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/step_system.h"

namespace {

class Marker : public Component {
    TIFFIN_COMPONENT(Marker)
    explicit Marker(std::string n = "") : id(std::move(n)) {}
    std::string id;
};

class SpecialMarker final : public Marker {
    TIFFIN_COMPONENT(SpecialMarker)
    using Marker::Marker;
};

class Other : public Component {
    TIFFIN_COMPONENT(Other)
};

std::vector<std::string> Ids(const std::vector<Marker*>& found) {
    std::vector<std::string> out;
    for (const Marker* m : found) out.push_back(m->id);
    return out;
}

using Ids_t = std::vector<std::string>;

TEST(ComponentIndex, FollowsAddingEnablingActivationAndDestructionInCreationOrder) {
    Engine engine;
    GameObject& a = engine.CreateObject("A");
    Marker& ma = a.AddComponent<Marker>("a");
    GameObject& b = engine.CreateObject("B");
    b.AddComponent<SpecialMarker>("b");  // found as its base too
    GameObject& child = b.CreateChild("C");
    Marker& mc = child.AddComponent<Marker>("c");
    a.AddComponent<Other>();
    EXPECT_EQ(Ids(engine.FindObjectsOfType<Marker>()), (Ids_t{"a", "b", "c"}));  // first ask: one scan
    EXPECT_EQ(engine.FindObjectsOfType<SpecialMarker>().size(), 1u);

    ma.SetEnabled(false);
    EXPECT_EQ(Ids(engine.FindObjectsOfType<Marker>()), (Ids_t{"b", "c"}));
    b.SetActive(false);  // hides the child as well
    EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<SpecialMarker>(), nullptr);
    ma.SetEnabled(true);
    b.SetActive(true);
    // Back in creation order, not in the order they came back.
    EXPECT_EQ(Ids(engine.FindObjectsOfType<Marker>()), (Ids_t{"a", "b", "c"}));

    GameObject& late = engine.CreateObject("Late");
    late.AddComponent<Marker>("d");
    engine.Destroy(mc);  // gone from look-ups at once, freed at the end of the frame
    EXPECT_EQ(Ids(engine.FindObjectsOfType<Marker>()), (Ids_t{"a", "b", "d"}));
    engine.Destroy(a);  // an object's destruction waits for the end of the frame
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->id, "a");
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(Ids(engine.FindObjectsOfType<Marker>()), (Ids_t{"b", "d"}));
    EXPECT_EQ(engine.FindObjectOfType<Other>(), nullptr);
}

// While an object wakes, a component's OnActivate already finds its later siblings.
class Looker : public Component {
    TIFFIN_COMPONENT(Looker)
    Marker* seen = nullptr;

protected:
    void OnActivate() override { seen = Engine::Get().FindObjectOfType<Marker>(); }
};

TEST(ComponentIndex, AnObjectBeingActivatedIsFoundFromItsFirstComponentsHooks) {
    Engine engine;
    GameObject& o = engine.CreateObject("O");
    o.SetActive(false);
    Looker& looker = o.AddComponent<Looker>();
    Marker& marker = o.AddComponent<Marker>("m");
    o.SetActive(true);
    EXPECT_EQ(looker.seen, &marker);
}

// Records each hook call and can switch another object during its own OnFrame.
std::vector<std::string> g_calls;

class Ticker : public Component {
    TIFFIN_COMPONENT(Ticker)
    explicit Ticker(std::string n) : id(std::move(n)) {}
    std::string id;
    GameObject* toggles = nullptr;
    bool toggleTo = false;
    bool spawns = false;

protected:
    void OnFrame() override {
        g_calls.push_back(id);
        if (toggles) toggles->SetActive(toggleTo);
        if (spawns) {
            spawns = false;
            gameObject().AddComponent<Ticker>(id + "+");
        }
    }
};

TEST(FrameHooks, APassSeesWhatEarlierHooksSwitchedOnOrOffAndNotWhatTheyMade) {
    Engine engine;
    GameObject& a = engine.CreateObject("A");
    Ticker& ta = a.AddComponent<Ticker>("a");
    GameObject& b = engine.CreateObject("B");
    b.AddComponent<Ticker>("b");
    GameObject& c = engine.CreateObject("C");
    c.AddComponent<Ticker>("c");
    engine.Frame(1.0 / 60.0);  // first frames
    g_calls.clear();

    ta.toggles = &b;  // a switches the later b off: b misses this pass, c still runs
    ta.spawns = true;  // a's new component waits for the next frame
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(g_calls, (Ids_t{"a", "c"}));

    g_calls.clear();
    ta.toggleTo = true;  // and on again: b runs in the same pass, in its place
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(g_calls, (Ids_t{"a", "b", "c", "a+"}));
}

TEST(FrameHooks, ComponentsDeclareOnlyTheHooksTheyOverride) {
    const Marker marker;
    const Ticker ticker("t");
    EXPECT_EQ(marker.FrameHooks(), 0);
    EXPECT_EQ(ticker.FrameHooks(), Component::kHookFrame);
}

TEST(StepSystems, RunAfterThePhysicsHooksOfEveryStepUntilRemoved) {
    struct Recorder : StepSystem {
        std::vector<std::string> calls;
        void Simulate(double step) override { calls.push_back("simulate " + std::to_string(step).substr(0, 4)); }
        void DispatchTriggers() override { calls.push_back("triggers"); }
    };
    Engine engine;
    Recorder recorder;
    engine.AddStepSystem(recorder);
    engine.AddStepSystem(recorder);  // once is enough
    engine.Frame(0.04);
    EXPECT_EQ(recorder.calls, (Ids_t{"simulate 0.02", "triggers", "simulate 0.02", "triggers"}));
    engine.RemoveStepSystem(recorder);
    engine.Frame(0.04);
    EXPECT_EQ(recorder.calls.size(), 4u);
}

}  // namespace
