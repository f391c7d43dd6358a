// The object model, lifecycle hooks, routines and destruction, driven through the frame loop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace {

// Drives the object model through an engine of its own per test and checks what the hooks and
// routines left behind. Probe writes its one-off and activation hooks into this shared list and
// counts the repeating ones, Thrower fails in each frame, and Runner logs the frame at which its
// routines start and resume. Hooks run either directly inside calls such as AddComponent and
// SetActive or later inside Frame, so the tests check between the two. The list outlives a test,
// which is why the fixture clears it.
std::vector<std::string> g_calls;

// The hooks that run per frame or per step are counted, not logged, so the call list stays short
// enough to compare whole.
class Probe : public Component {
    TIFFIN_COMPONENT(Probe)
    explicit Probe(std::string tag = "p") : id(std::move(tag)) {}
    std::string id;
    int frames = 0, physics = 0, late = 0;

protected:
    void OnCreate() override { g_calls.push_back(id + ".create"); }
    void OnActivate() override { g_calls.push_back(id + ".activate"); }
    void OnFirstFrame() override { g_calls.push_back(id + ".first"); }
    void OnFrame() override { ++frames; }
    void OnPhysicsStep() override { ++physics; }
    void OnLateFrame() override { ++late; }
    void OnDeactivate() override { g_calls.push_back(id + ".deactivate"); }
    void OnDestroy() override { g_calls.push_back(id + ".destroy"); }
};

class Thrower : public Component {
    TIFFIN_COMPONENT(Thrower)
    int frames = 0;

protected:
    void OnFrame() override {
        // Counted before the throw, so the number shows that the hook is called again after an
        // earlier exception.
        ++frames;
        throw std::runtime_error("boom");
    }
};

class Runner : public Component {
    TIFFIN_COMPONENT(Runner)
    std::vector<std::string> log;

    // The label is taken by value because a coroutine keeps its own copy of such a parameter
    // across waits. A reference to the caller's temporary string would dangle after the first one.
    Routine Waits(double seconds, std::string label) {
        log.push_back(label + ".start@" + std::to_string(Engine::Get().frameCount()));
        co_await Wait(seconds);
        log.push_back(label + ".end@" + std::to_string(Engine::Get().frameCount()));
    }
    // Keeps just the pointer, so the flag must outlive the routine.
    Routine Until(const bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        log.push_back("until@" + std::to_string(Engine::Get().frameCount()));
    }
    Routine DeactivatesSelf() {
        co_await NextFrame();
        // Switches off the object that owns the running routine. The code continues to the next
        // wait and must not be resumed from there, so the last log line stays unwritten.
        gameObject().SetActive(false);
        co_await NextFrame();
        log.push_back("after-deactivate");
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
};

TEST_F(EngineTest, HooksRunInLifecycleOrderAndOnlyWhileActive) {
    GameObject& root = engine.CreateObject("Root");
    Probe& p = root.AddComponent<Probe>("a");
    // Both hooks have run by the time AddComponent returns, while the first-frame hook waits for a
    // frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.activate"}));

    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(g_calls.back(), "a.first");
    EXPECT_EQ(p.frames, 1);
    EXPECT_EQ(p.late, 1);

    root.SetActive(false);
    engine.RunFrames(10);
    EXPECT_EQ(p.frames, 1) << "an inactive component gets no frame calls";
    EXPECT_EQ(g_calls.back(), "a.deactivate");

    root.SetActive(true);
    engine.Frame(1.0 / 60.0);
    // A repeated first-frame hook would have been logged after the activation and would now be the
    // last entry.
    EXPECT_EQ(g_calls.back(), "a.activate") << "create and first frame happen once only";
    EXPECT_EQ(p.frames, 2);
}

TEST_F(EngineTest, ComponentsOfAnInactiveObjectAreCreatedOnFirstActivation) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = root.CreateChild("Child");
    // Switched off before the component is added, so that even the create hook is held back.
    child.SetActive(false);
    child.AddComponent<Probe>("c");
    EXPECT_TRUE(g_calls.empty());

    root.SetActive(false);
    child.SetActive(true);  // still inactive in hierarchy: parent is off
    EXPECT_TRUE(g_calls.empty());
    root.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.activate"}));
}

TEST_F(EngineTest, PhysicsStepsFollowTheFixedStep) {
    Probe& p = engine.CreateObject("Root").AddComponent<Probe>();
    engine.RunFrames(60);  // one second at 60 Hz holds 50 steps of 0.02 s
    // 60 / 60 s divided by 0.02 s is 50. There are fewer steps than frames, so some frames run
    // none.
    EXPECT_EQ(p.physics, 50);
}

TEST_F(EngineTest, DestructionIsDeferredAndRefsReadEmptyAfterwards) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = root.CreateChild("Child");
    Probe& p = child.AddComponent<Probe>("c");
    Ref<Probe> ref(&p);
    Ref<GameObject> objRef(&child);
    engine.Frame(1.0 / 60.0);
    // Drops the entries for creation and the first frame, leaving just those of the destruction.
    g_calls.clear();

    engine.Destroy(root);
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    // Only the root was destroyed, and the child's component goes with it, deactivated first. From
    // here on p points to freed memory, so the test reads the refs instead.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.deactivate", "c.destroy"}));
    EXPECT_EQ(engine.scenes().persistentScene().roots().size(), 0u);
}

TEST_F(EngineTest, LookupsFindSelfAncestorsAndActiveDescendantsInOrder) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& a = root.CreateChild("A");
    GameObject& b = root.CreateChild("B");
    GameObject& a1 = a.CreateChild("A1");
    // Added in the order a1, b, r, while the look-ups below must answer in hierarchy order: r, a1,
    // b.
    Probe& pa1 = a1.AddComponent<Probe>("a1");
    Probe& pb = b.AddComponent<Probe>("b");
    Probe& pr = root.AddComponent<Probe>("r");

    EXPECT_EQ(a1.GetComponentInParent<Probe>(), &pa1);
    // A has no Probe itself, so the search climbs to the root. For A1 above it ends at the object
    // itself.
    EXPECT_EQ(a.GetComponentInParent<Probe>(), &pr);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(), (std::vector<Probe*>{&pr, &pa1, &pb}));
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(), (std::vector<Probe*>{&pr, &pb}));
    EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 3u);
    // The path starts below the object asked, whereas Path includes the root's name. Find also
    // reaches A1 while A is switched off.
    EXPECT_EQ(root.Find("A/A1"), &a1);
    EXPECT_EQ(a1.Path(), "Root/A/A1");
}

// Look-ups by a base class, by the class itself and by an unrelated one, over many component types
// (more than the look-up keeps answers for), in changing order.
template <int N>
struct Kind : Probe {
    TIFFIN_COMPONENT(Kind)
};
// Gives three levels to ask for: SubKind<N>, its base Kind<N> and, above both, Probe.
template <int N>
struct SubKind : Kind<N> {
    TIFFIN_COMPONENT(SubKind)
};

TEST_F(EngineTest, LookupsByTypeAnswerForBaseClassesAcrossManyTypes) {
    GameObject& o = engine.CreateObject("Many");
    // Even numbers are added as Kind and odd ones as SubKind, 18 components in all, and k0 comes
    // first.
    Kind<0>& k0 = o.AddComponent<Kind<0>>();
    SubKind<1>& s1 = o.AddComponent<SubKind<1>>();
    Kind<2>& k2 = o.AddComponent<Kind<2>>();
    SubKind<3>& s3 = o.AddComponent<SubKind<3>>();
    Kind<4>& k4 = o.AddComponent<Kind<4>>();
    SubKind<5>& s5 = o.AddComponent<SubKind<5>>();
    Kind<6>& k6 = o.AddComponent<Kind<6>>();
    SubKind<7>& s7 = o.AddComponent<SubKind<7>>();
    Kind<8>& k8 = o.AddComponent<Kind<8>>();
    SubKind<9>& s9 = o.AddComponent<SubKind<9>>();
    Kind<10>& k10 = o.AddComponent<Kind<10>>();
    SubKind<11>& s11 = o.AddComponent<SubKind<11>>();
    Kind<12>& k12 = o.AddComponent<Kind<12>>();
    SubKind<13>& s13 = o.AddComponent<SubKind<13>>();
    Kind<14>& k14 = o.AddComponent<Kind<14>>();
    SubKind<15>& s15 = o.AddComponent<SubKind<15>>();
    Kind<16>& k16 = o.AddComponent<Kind<16>>();
    SubKind<17>& s17 = o.AddComponent<SubKind<17>>();
    // Repeated so that a question is asked again after others have taken its place among the kept
    // answers.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(o.GetComponent<Probe>(), &k0);
        EXPECT_EQ(o.GetComponent<Kind<17>>(), &s17) << "a subclass answers for its base";
        // Number 16 was added as plain Kind, and a base must not answer for its subclass.
        EXPECT_EQ(o.GetComponent<SubKind<16>>(), nullptr);
        EXPECT_EQ(o.GetComponent<Kind<9>>(), &s9);
        EXPECT_EQ(o.GetComponent<Thrower>(), nullptr);
        EXPECT_EQ(o.GetComponentsInChildren<Probe>().size(), 18u);
        EXPECT_EQ(o.GetComponent<Kind<12>>(), &k12);
        EXPECT_EQ(o.GetComponent<SubKind<1>>(), &s1);
    }
    (void)k2, (void)s3, (void)k4, (void)s5, (void)k6, (void)s7, (void)k8, (void)k10, (void)s11, (void)s13, (void)k14, (void)s15, (void)k16;
}

TEST_F(EngineTest, AnEscapingExceptionIsLoggedAndTheGameGoesOn) {
    std::vector<LogType> types;
    std::string first;
    Log::AddListener(this, [&](const std::string& text, const std::string&, LogType t) {
        if (types.empty()) first = text;
        types.push_back(t);
    });
    Thrower& t = engine.CreateObject("Bad").AddComponent<Thrower>();
    Probe& p = engine.CreateObject("Good").AddComponent<Probe>();
    engine.RunFrames(3);
    // The listener refers to this test's local variables, so it has to go before they do.
    Log::RemoveListener(this);
    EXPECT_EQ(t.frames, 3);
    EXPECT_EQ(p.frames, 3);
    // One message per frame. The assertion also guards the access to types[0] below.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0], LogType::Exception);
    // Finding the text at position 0 means the message starts with it, and whatever follows is
    // left open.
    EXPECT_EQ(first.rfind("std::runtime_error: boom", 0), 0u) << "the type's name as written, not mangled: " << first;
}

TEST_F(EngineTest, RoutinesRunAtOnceUpToTheFirstWaitAndResumeOnTime) {
    Runner& r = engine.CreateObject("R").AddComponent<Runner>();
    engine.Frame(1.0 / 60.0);  // frame 1, t = 1/60
    r.StartRoutine(r.Waits(0.0, "zero"));
    r.StartRoutine(r.Waits(0.1, "tenth"));
    // Both start lines are there without another frame, so StartRoutine itself ran each body up to
    // its first wait.
    EXPECT_EQ(r.log, (std::vector<std::string>{"zero.start@1", "tenth.start@1"}));
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(r.log.back(), "zero.end@2") << "a wait of 0 lasts until the next frame";
    // Runs frames 3 to 6. At t = 6/60 the tenth of a second, due at 7/60, is not yet over.
    engine.RunFrames(4);
    EXPECT_EQ(r.log.back(), "zero.end@2");
    engine.Frame(1.0 / 60.0);  // frame 7, t = 7/60 = 1/60 + 0.1
    EXPECT_EQ(r.log.back(), "tenth.end@7");
}

TEST_F(EngineTest, WaitUntilIsTestedOncePerFrame) {
    Runner& r = engine.CreateObject("R").AddComponent<Runner>();
    // True from the start, so only the time of the first test can delay the routine.
    bool flag = true;
    r.StartRoutine(r.Until(&flag));
    EXPECT_TRUE(r.log.empty()) << "tested from the next frame on";
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(r.log, (std::vector<std::string>{"until@1"}));
}

TEST_F(EngineTest, DeactivationStopsEveryRoutineOfTheObject) {
    GameObject& go = engine.CreateObject("R");
    Runner& r = go.AddComponent<Runner>();
    // Would end after half a second, well within the 60 frames, if the other routine did not
    // switch the object off.
    r.StartRoutine(r.Waits(0.5, "long"));
    r.StartRoutine(r.DeactivatesSelf());
    engine.RunFrames(60);
    EXPECT_EQ(r.log, (std::vector<std::string>{"long.start@0"}));
    // Stopped routines are removed, not left waiting for the object to come back.
    EXPECT_EQ(engine.PendingRoutineCount(), 0u);
    go.SetActive(true);
    r.StartRoutine(r.Waits(0.0, "again"));
    engine.Frame(1.0 / 60.0);
    // Frame 60 has passed, so a new wait of 0 ends in frame 61: the object can run routines again
    // once it is active.
    EXPECT_EQ(r.log.back(), "again.end@61");
}

}  // namespace
