// Owned subscriptions: a component's Listen ends when it stops being active, however that comes
// about, so no listener is left behind on a static event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace {

// Checks that a listener on an event shared by the whole program goes away with whoever owns it.
// Small components subscribe to one static event from their activation or creation hooks and
// record each number they hear, so a test raises numbers, changes the owner's state and compares
// the record. Because the event outlives the tests, a leftover listener would carry over into the
// next one, so the fixture checks the count after each.
Event<int> g_number("Test.s_Number_event");

class Hearer : public Component {
    TIFFIN_COMPONENT(Hearer)
    std::vector<int> heard;
    void OnNumber(int n) { heard.push_back(n); }

protected:
    void OnActivate() override { Listen<&Hearer::OnNumber>(g_number); }
};

// Hears through deactivations, as a region that must know the active one while hidden.
class LifelongHearer : public Component {
    TIFFIN_COMPONENT(LifelongHearer)
    std::vector<int> heard;
    void OnNumber(int n) { heard.push_back(n); }

protected:
    void OnCreate() override { ListenUntilDestroyed<&LifelongHearer::OnNumber>(g_number); }
};

// Wants only the first raise.
class FirstOnly : public Component {
    TIFFIN_COMPONENT(FirstOnly)
    std::vector<int> heard;
    void OnNumber(int n) {
        heard.push_back(n);
        // Runs while the event is still calling its listeners, so the list changes in the middle
        // of a raise.
        StopListening<&FirstOnly::OnNumber>(g_number);
    }

protected:
    void OnActivate() override { Listen<&FirstOnly::OnNumber>(g_number); }
};

class SubscriptionTest : public ::testing::Test {
protected:
    // Runs before the engine member is destroyed, so each test must end its own subscriptions; the
    // engine's destructor cannot do it in time for this check.
    void TearDown() override { EXPECT_EQ(g_number.ListenerCount(), 0u); }
    Engine engine;
};

// One way to make a component inactive, paired with the step that undoes it. All callbacks take
// the same four arguments so that one loop can drive every case.
struct Ending {
    const char* name;
    std::function<void(Engine&, GameObject& parent, GameObject& object, Component& c)> end;
    std::function<void(Engine&, GameObject& parent, GameObject& object, Component& c)> resume;
};

TEST_F(SubscriptionTest, AComponentStopsHearingWhenItStopsBeingActiveAndHearsOnceWhenBack) {
    const std::vector<Ending> endings = {
        {"object deactivated", [](Engine&, GameObject&, GameObject& o, Component&) { o.SetActive(false); },
         [](Engine&, GameObject&, GameObject& o, Component&) { o.SetActive(true); }},
        {"parent deactivated", [](Engine&, GameObject& p, GameObject&, Component&) { p.SetActive(false); },
         [](Engine&, GameObject& p, GameObject&, Component&) { p.SetActive(true); }},
        {"component disabled", [](Engine&, GameObject&, GameObject&, Component& c) { c.SetEnabled(false); },
         [](Engine&, GameObject&, GameObject&, Component& c) { c.SetEnabled(true); }},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        GameObject& parent = engine.CreateObject("Parent");
        GameObject& object = engine.CreateObject("Hearer");
        object.SetParent(&parent);
        Hearer& h = object.AddComponent<Hearer>();
        g_number.Raise(1);
        e.end(engine, parent, object, h);
        g_number.Raise(2);
        // The record alone could not tell a removed listener from one that is merely skipped; the
        // count can.
        EXPECT_EQ(g_number.ListenerCount(), 0u);
        e.resume(engine, parent, object, h);
        g_number.Raise(3);
        EXPECT_EQ(h.heard, (std::vector<int>{1, 3}));  // 3 once: the first subscription is gone
        // The component is active and subscribed again here, so this also covers destruction
        // through the parent, and the next case starts from zero listeners.
        engine.DestroyImmediate(parent);
        EXPECT_EQ(g_number.ListenerCount(), 0u);
    }
}

TEST_F(SubscriptionTest, ALifelongListenerHearsWhileInactiveUntilDestroyed) {
    GameObject& object = engine.CreateObject("Region");
    LifelongHearer& life = object.AddComponent<LifelongHearer>();
    object.SetActive(false);
    g_number.Raise(1);
    object.SetActive(true);  // no second subscription
    g_number.Raise(2);
    EXPECT_EQ(life.heard, (std::vector<int>{1, 2}));
    engine.Destroy(object);
    engine.Frame(1.0 / 60.0);  // freed at the end of it: a raise may no longer reach it
    EXPECT_EQ(g_number.ListenerCount(), 0u);
}

TEST_F(SubscriptionTest, AHandlerThatStopsListeningIsCalledForTheRaiseUnderWayOnly) {
    GameObject& object = engine.CreateObject("Tutorial");
    FirstOnly& first = object.AddComponent<FirstOnly>();
    Hearer& after = object.AddComponent<Hearer>();  // subscribed after it: still called in that raise
    // The first listener removes itself during this raise, and the one behind it must not be
    // skipped: both record 1, then only the second records 2.
    g_number.Raise(1);
    g_number.Raise(2);
    EXPECT_EQ(first.heard, (std::vector<int>{1}));
    EXPECT_EQ(after.heard, (std::vector<int>{1, 2}));
    // The second component is still listening, so without this the fixture's final count would be
    // 1.
    engine.DestroyImmediate(object);
}

struct Plain {
    std::vector<int> heard;
    void OnNumber(int n) { heard.push_back(n); }
};

TEST_F(SubscriptionTest, AHandleUnsubscribesWhenDroppedOrResetAndAMovedOneOnlyOnce) {
    Plain a, b;
    {
        Subscription sa = g_number.Listen<&Plain::OnNumber>(&a);
        Subscription sb = g_number.Listen<&Plain::OnNumber>(&b);
        // The subscription passes to the new handle: b hears 1 once, so the move neither dropped
        // nor doubled it. The emptied handle must later go out of scope without effect.
        Subscription moved = std::move(sb);
        g_number.Raise(1);
        moved.Reset();
        moved.Reset();  // a second reset does nothing
        g_number.Raise(2);
        EXPECT_EQ(g_number.ListenerCount(), 1u);
    }
    // Both handles are gone by now, while a and b, declared outside the block, are still there to
    // show that neither heard 3.
    g_number.Raise(3);
    EXPECT_EQ(a.heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.heard, (std::vector<int>{1}));
}

}  // namespace
