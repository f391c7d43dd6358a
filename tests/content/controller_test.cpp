// Controller files: the game's real controllers played on small object trees, the errors a broken
// controller file gives, and the checks of the scenes and prefabs that use controllers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/controller_loader.h"
#include "platform/engine.h"
#include "platform/operations.h"
#include "publisher/log_capture.h"
#include "support/headless_world.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

// Drives animators frame by frame and checks states, transforms and clip events, then gives
// written files to the loader and the validator and looks for particular errors. The loader is
// static state of Animator: the GameControllers fixture installs and clears it around its tests,
// and the last test does the same for itself. The broken-file cases start from kBase, which is
// patched into a new document per case, and the scene checks use it as the controller "lid".
// HasError decides whether an expected error is among those reported.
constexpr double kFrame = kTestFrame;

// Stands in for the box: counts the lid's clip events.
class LidListener : public Component {
    TIFFIN_COMPONENT(LidListener)
    std::vector<std::string> calls;

    // Offers the lid controller's three events, and "Start" for the clip in kBase. The lambda
    // keeps the bare pointer, which stays valid because the names are string literals. Calls are
    // appended and never cleared, so a test sees the whole history in order.
    void VisitOperations(OperationVisitor& v) override {
        for (const char* name : {"OnOpenStartAnimEvent", "OnOpendAnimEvent", "OnCloseAnimEvent", "Start"})
            v.Operation(name, [this, name] { calls.emplace_back(name); });
    }
};

class GameControllers : public ::testing::Test {
protected:
    // The body runs after the members are built, so the engine already exists, but no test has
    // added an Animator yet.
    GameControllers() { InstallControllerLoader(TIFFIN_SOURCE_ASSETS); }
    // Runs before the members are destroyed, and keeps this loader from reaching tests outside the
    // fixture.
    ~GameControllers() override { Animator::SetControllerLoader(nullptr); }

    HeadlessEngine world;
    Engine& engine = world.engine;
};

// The x angle in degrees. glm computes it with a two-argument arctangent, so it covers -180 to 180
// and a lid turned past the vertical still reads as 110, not as 70.
float LidAngle(const GameObject& lid) { return glm::degrees(glm::eulerAngles(lid.transform().localRotation()).x); }

TEST_F(GameControllers, TheLidSwingsOpenAndShutAndCallsTheBoxOnTheWay) {
    GameObject& box = engine.CreateObject("LunchBox");
    LidListener& listener = box.AddComponent<LidListener>();
    GameObject& lid = box.CreateChild("Lid");
    Animator& a = box.AddComponent<Animator>("lunch_box_lid");
    world.Seconds(0.2);
    EXPECT_EQ(a.currentStateName(), "Closed");

    a.SetTrigger("OPEN");
    // One frame is enough both to take the transition and to fire the event at the start of the
    // opening clip.
    engine.Frame(kFrame);
    EXPECT_EQ(a.currentStateName(), "Opening");
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"OnOpenStartAnimEvent"}));
    world.Seconds(0.3);
    EXPECT_GT(LidAngle(lid), 55.0f);  // eases out: more than half-way at half time
    EXPECT_LT(LidAngle(lid), 110.0f);
    // With the frame and the 0.3 s above, this passes the end of the swing, where the second event
    // lies.
    world.Seconds(0.3);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"OnOpenStartAnimEvent", "OnOpendAnimEvent"}));
    // Fully open is 110 degrees. For the check below, turning (0, 0, -1) by that about x gives y =
    // sin 110 = 0.94, above the 0.9 asked for, and z = 0.34, which is behind the hinge.
    EXPECT_NEAR(LidAngle(lid), 110.0f, 0.01f);
    // Turned up about its hinge: the front edge, towards -z, now points up and back.
    EXPECT_GT((lid.transform().localRotation() * glm::vec3(0, 0, -1)).y, 0.9f);
    world.Seconds(0.5);
    EXPECT_EQ(a.currentStateName(), "Opened");

    a.SetTrigger("CLOSE");
    // Stops shortly before the closing event: the state has changed, but the list must still hold
    // just the two opening calls. The next 0.1 s carries the clip over the event.
    world.Seconds(0.45);
    EXPECT_EQ(a.currentStateName(), "Closing");
    EXPECT_EQ(listener.calls.size(), 2u);
    world.Seconds(0.1);
    EXPECT_EQ(listener.calls.back(), "OnCloseAnimEvent");
    world.Seconds(0.2);
    EXPECT_EQ(a.currentStateName(), "Closed");
    EXPECT_NEAR(LidAngle(lid), 0.0f, 0.01f);

    a.SetTrigger("OPEN");  // a finished box opens once more for the showcase
    world.Seconds(0.7);
    // The list is cumulative: three calls from the first round, then the two opening calls again.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"OnOpenStartAnimEvent", "OnOpendAnimEvent", "OnCloseAnimEvent",
                                                        "OnOpenStartAnimEvent", "OnOpendAnimEvent"}));
}

// Selected is a bool and keeps its value until it is set again, unlike the triggers of the lid.
// The models therefore stay raised while it is true and go back when it turns false.
TEST_F(GameControllers, ASelectedFoodSetLiftsAndGrowsItsModelsAndSettlesBack) {
    GameObject& set = engine.CreateObject("FoodItemSet");
    GameObject& models = set.CreateChild("Models");
    models.transform().SetLocalPosition({0, 0, 0});
    Animator& a = set.AddComponent<Animator>("food_item_set");
    world.Seconds(0.5);
    EXPECT_EQ(models.transform().localPosition(), glm::vec3(0.0f));

    a.SetBool("Selected", true);
    // Long enough for the movement to end, since the values below must match the end pose within
    // 0.0001.
    world.Seconds(0.3);
    EXPECT_NEAR(models.transform().localPosition().y, 0.12f, 1e-4);
    EXPECT_NEAR(models.transform().localScale().x, 1.15f, 1e-4);

    a.SetBool("Selected", false);
    world.Seconds(0.3);
    EXPECT_NEAR(models.transform().localPosition().y, 0.0f, 1e-4);
    EXPECT_NEAR(models.transform().localScale().x, 1.0f, 1e-4);
}

TEST_F(GameControllers, EachCameraStateMakesItsOwnVirtualCameraTheOnlyLiveOne) {
    const std::vector<std::string> views = {"PlaceFood", "PlaceFoodIpad", "WinBoxClose", "ShowCase"};
    GameObject& rig = engine.CreateObject("CameraRig");
    std::vector<GameObject*> vcams;
    // The controller reaches the cameras by object path, so the prefix and the view name together
    // must match the paths in its tracks.
    for (const std::string& v : views) vcams.push_back(&rig.CreateChild("VCam_" + v));
    Animator& a = rig.AddComponent<Animator>("camera_views");
    // Lists the active cameras in the order of views. Comparing the whole list catches a camera
    // left on as well as one that failed to come on.
    const auto live = [&] {
        std::vector<std::string> out;
        for (size_t i = 0; i < views.size(); ++i)
            if (vcams[i]->activeSelf()) out.push_back(views[i]);
        return out;
    };
    engine.Frame(kFrame);
    // All four children exist before the first frame, and the controller's default state has to
    // leave just this one active.
    EXPECT_EQ(live(), (std::vector<std::string>{"WinBoxClose"}));
    // WinBoxClose comes last so that it is also entered from another state, not just as the
    // default.
    for (const char* v : {"PlaceFood", "PlaceFoodIpad", "ShowCase", "WinBoxClose"}) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(a.Play(v));
        // Play picks the state; a frame is run before looking so that the state's clip can set the
        // active flags.
        engine.Frame(kFrame);
        EXPECT_EQ(live(), (std::vector<std::string>{v}));
    }
}

TEST(ControllerFiles, TheGamesControllersAreSound) {
    AssetErrors errors;
    ControllerValidator validator(TIFFIN_SOURCE_ASSETS);
    validator.CheckAll(errors);
    EXPECT_TRUE(errors.empty()) << errors.Joined();
    // CheckAll is given no names, so the three controllers played above are also asked for one by
    // one, and Check must return true for them.
    for (const char* name : {"lunch_box_lid", "food_item_set", "camera_views"}) EXPECT_TRUE(validator.Check(name, errors)) << name;
}

// A small sound controller; each broken case below changes one thing in it.
const json kBase = json::parse(R"({
  "parameters": [ { "name": "OPEN", "type": "trigger" }, { "name": "Selected", "type": "bool" }, { "name": "Index", "type": "int" } ],
  "defaultState": "Closed",
  "states": [ { "name": "Closed", "clip": "Still" }, { "name": "Opening", "clip": "Swing" } ],
  "clips": [ { "name": "Still", "duration": 0.1 },
             { "name": "Swing", "duration": 0.6,
               "tracks": [ { "path": "Lid", "property": "rotation",
                             "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 0.6, "value": [110, 0, 0] } ] } ],
               "events": [ { "time": 0, "operation": "Start" } ] } ],
  "transitions": [ { "from": "Closed", "to": "Opening", "conditions": [ { "parameter": "OPEN" } ] },
                   { "from": "Opening", "to": "Closed", "exitTime": 1 } ]
})");

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // An output stream does not create missing directories, so the parent has to exist first.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before a loader reads it. Opening it also empties an existing file, which lets the cases
    // reuse one path.
    std::ofstream(path) << text;
}

// File and pointer must match in full, the message just in part. One match is enough and other
// errors are allowed, because a single change can break several things: removing "states" also
// leaves the default state and the transitions without a target.
bool HasError(const AssetErrors& errors, const std::string& file, const std::string& pointer, const std::string& fragment) {
    for (const AssetError& e : errors.list())
        if (e.file == file && e.pointer == pointer && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

TEST(ControllerFiles, EveryProblemNamesTheFileThePointerAndWhatIsWrong) {
    struct Case {
        const char* patch;  // JSON Patch applied to kBase; a plain string is the whole file instead
        const char* pointer;
        const char* fragment;
    };
    // Indices count from 0 in kBase: /states/1 is "Opening", /clips/1 is "Swing" and
    // /transitions/0 leads from "Closed" to "Opening". For a duplicate, the pointer names the
    // later entry. A key at exactly 0.6 s is fine in the 0.6 s clip, as kBase shows, whereas 0.7
    // is outside; once the clip loops, an event at 0.6 is refused too.
    const std::vector<Case> cases = {
        {R"([{"op":"replace","path":"/transitions/0/to","value":"Openning"}])", "/transitions/0/to", "names no state: \"Openning\""},
        {R"([{"op":"replace","path":"/transitions/0/from","value":"Any"}])", "/transitions/0/from", "names no state: \"Any\""},
        {R"([{"op":"replace","path":"/states/1/clip","value":"Swong"}])", "/states/1/clip", "names no clip: \"Swong\""},
        {R"([{"op":"replace","path":"/defaultState","value":"Open"}])", "/defaultState", "names no state: \"Open\""},
        {R"([{"op":"replace","path":"/states/1/name","value":"Closed"}])", "/states/1/name", "two states share the name \"Closed\""},
        {R"([{"op":"replace","path":"/states/1/name","value":"*"}])", "/states/1/name", "cannot name a state"},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0/parameter","value":"Open"}])", "/transitions/0/conditions/0/parameter",
         "names no parameter: \"Open\""},
        {R"([{"op":"replace","path":"/clips/1/tracks/0/keys/1/time","value":0.7}])", "/clips/1/tracks/0/keys/1/time",
         "outside the clip: 0.7 s is not within 0 .. 0.6 s"},
        {R"([{"op":"replace","path":"/clips/1/tracks/0/keys/0/time","value":0.5},
            {"op":"replace","path":"/clips/1/tracks/0/keys/1/time","value":0.3}])",
         "/clips/1/tracks/0/keys/1/time", "keys must be in time order"},
        {R"([{"op":"add","path":"/clips/1/loop","value":true},{"op":"replace","path":"/clips/1/events/0/time","value":0.6}])",
         "/clips/1/events/0/time", "a looping clip's end is its next start"},
        {R"([{"op":"replace","path":"/clips/1/events/0/time","value":-0.1}])", "/clips/1/events/0/time", "outside the clip"},
        {R"([{"op":"replace","path":"/clips/1/events/0/operation","value":""}])", "/clips/1/events/0/operation",
         "not the name of an operation"},
        {R"([{"op":"replace","path":"/clips/1/tracks/0/property","value":"colour"}])", "/clips/1/tracks/0/property",
         "must be position, rotation, scale or active"},
        {R"([{"op":"replace","path":"/clips/1/tracks/0/path","value":"../Lid"}])", "/clips/1/tracks/0/path", "below the animator's object"},
        {R"([{"op":"add","path":"/clips/1/tracks/-","value":{"path":"Lid","property":"rotation","keys":[{"time":0,"value":[0,0,0]}]}}])",
         "/clips/1/tracks/1", "already animates the rotation of \"Lid\""},
        {R"([{"op":"replace","path":"/clips/1/tracks/0/keys/0/value","value":[0,0]}])", "/clips/1/tracks/0/keys/0/value", "3 Euler angles"},
        {R"([{"op":"add","path":"/clips/1/tracks/0/keys/0/easing","value":"bounce"}])", "/clips/1/tracks/0/keys/0/easing",
         "must be linear, ease-in, ease-out, ease-in-out or step"},
        {R"([{"op":"replace","path":"/clips/1/tracks/0","value":{"path":"Lid","property":"active",
            "keys":[{"time":0,"value":true,"easing":"ease-in"}]}}])",
         "/clips/1/tracks/0/keys/0/easing", "takes no easing"},
        {R"([{"op":"replace","path":"/clips/1/tracks/0","value":{"path":"Lid","property":"active","keys":[{"time":0,"value":1}]}}])",
         "/clips/1/tracks/0/keys/0/value", "must be true or false"},
        {R"([{"op":"replace","path":"/clips/0/duration","value":0}])", "/clips/0/duration", "above 0"},
        {R"([{"op":"replace","path":"/clips/1/name","value":"Still"}])", "/clips/1/name", "two clips share the name \"Still\""},
        {R"([{"op":"remove","path":"/transitions/1/exitTime"}])", "/transitions/1", "needs an \"exitTime\" or a condition"},
        {R"([{"op":"replace","path":"/transitions/1/exitTime","value":-1}])", "/transitions/1/exitTime", "0 or more"},
        {R"([{"op":"add","path":"/transitions/1/exittime","value":1}])", "/transitions/1/exittime", "unknown key of a transition"},
        {R"([{"op":"add","path":"/transitions/0/conditions/0/equals","value":true}])", "/transitions/0/conditions/0/equals",
         "a trigger takes no comparison"},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0","value":{"parameter":"Selected","greater":1}}])",
         "/transitions/0/conditions/0/greater", "a bool is compared with \"equals\""},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0","value":{"parameter":"Selected"}}])", "/transitions/0/conditions/0",
         "a bool condition needs a comparison"},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0","value":{"parameter":"Index","equals":1.5}}])",
         "/transitions/0/conditions/0/equals", "32-bit whole number"},
        {R"([{"op":"replace","path":"/transitions/0/conditions/0","value":{"parameter":"Index","greater":0,"less":3}}])",
         "/transitions/0/conditions/0", "one comparison"},
        {R"([{"op":"add","path":"/parameters/1/default","value":1}])", "/parameters/1/default", "must be true or false"},
        {R"([{"op":"add","path":"/parameters/0/default","value":true}])", "/parameters/0/default", "takes no default"},
        {R"([{"op":"replace","path":"/parameters/2/type","value":"integer"}])", "/parameters/2/type", "trigger, bool, int or float"},
        {R"([{"op":"remove","path":"/states"}])", "/states", "missing"},
        {R"("{ \"states\": [")", "", "not valid JSON"},
    };
    TempDir assets;
    const std::string file = "controllers/broken.json";
    {
        // The unpatched file must load first. Otherwise a fault in kBase itself could make every
        // case below fail to load for the wrong reason.
        WriteFile(assets.path() / file, kBase.dump());
        AssetErrors errors;
        ASSERT_TRUE(LoadController(assets.path(), "broken", errors)) << errors.Joined();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const json patch = json::parse(c.patch);
        // patch returns a changed copy and leaves kBase alone, so changes do not add up from case
        // to case. The last case parses to a JSON string, and its text, an unfinished object, is
        // written as it is; its expected pointer is empty, meaning the whole document.
        WriteFile(assets.path() / file, patch.is_string() ? patch.get<std::string>() : kBase.patch(patch).dump());
        AssetErrors errors;
        EXPECT_FALSE(LoadController(assets.path(), "broken", errors));
        EXPECT_TRUE(HasError(errors, file, c.pointer, c.fragment)) << errors.Joined();
    }
}

TEST(ControllerFiles, ScenesAndPrefabsAreCheckedAgainstTheirControllers) {
    struct Case {
        const char* label;
        const char* doc;
        const char* file;  // where the error is expected; nullptr: no error at all
        const char* pointer;
        const char* fragment;
    };
    // The "lid" controller needs two things from a scene: a child "Lid" for its track and a
    // component with the operation "Start". The sound document has both, and the next two lack one
    // each. A broken controller is reported twice, in its own file and at the scene field that
    // uses it, hence two cases with the same document. In the prefab the root is the document
    // itself, so its pointer begins with /children.
    const std::vector<Case> cases = {
        {"sound", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"lid"}},{"type":"LidListener"}],
                     "children":[{"name":"Lid"}]}]})",
         nullptr, "", ""},
        {"missing object",
         R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"lid"}},{"type":"LidListener"}],
                     "children":[{"name":"Cover"}]}]})",
         "scenes/day.json", "/objects/0/components/0/fields/controller",
         "controller \"lid\": clip \"Swing\" animates \"Lid\", which is not below this object"},
        {"no receiver", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"lid"}}],
                     "children":[{"name":"Lid"}]}]})",
         "scenes/day.json", "/objects/0/components/0/fields/controller", "calls \"Start\", which no component of this object has"},
        {"unknown controller", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"lids"}}]}]})",
         "scenes/day.json", "/objects/0/components/0/fields/controller", "names no controller: \"lids\""},
        {"climbing name", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"../scenes/day"}}]}]})",
         "scenes/day.json", "/objects/0/components/0/fields/controller", "names no controller"},
        {"no controller", R"({"objects":[{"name":"Box","components":[{"type":"Animator"}]}]})", "scenes/day.json",
         "/objects/0/components/0", "an Animator needs a \"controller\""},
        {"broken controller", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"broken"}}]}]})",
         "controllers/broken.json", "/defaultState", "names no state"},
        {"broken, from the scene", R"({"objects":[{"name":"Box","components":[{"type":"Animator","fields":{"controller":"broken"}}]}]})",
         "scenes/day.json", "/objects/0/components/0/fields/controller", "controller \"broken\" has errors"},
        {"prefab",
         R"({"name":"Box","children":[{"name":"Body","components":[{"type":"LidListener"},{"type":"Animator","fields":{"controller":"lid"}}]}]})",
         "scenes/day.json", "/children/0/components/1/fields/controller", "animates \"Lid\""},
    };
    TempDir assets;
    // A controller's name is its file name below controllers, without the extension.
    WriteFile(assets.path() / "controllers/lid.json", kBase.dump());
    // A copy, so that kBase stays sound for the other tests.
    json broken = kBase;
    broken["defaultState"] = "Nowhere";
    WriteFile(assets.path() / "controllers/broken.json", broken.dump());
    ComponentRegistry registry;
    RegisterAnimatorComponents(registry);
    // The documents give a component just by its type name; the registry is what links
    // "LidListener" to the operations it offers.
    registry.Register<LidListener>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AssetErrors errors;
        ValidateSceneAnimators(json::parse(c.doc), "scenes/day.json", assets.path(), registry, errors);
        // A null file marks the sound case, which must give no error at all. It has to leave the
        // loop here, because HasError takes a std::string and one must not be made from a null
        // pointer.
        if (!c.file) {
            EXPECT_TRUE(errors.empty()) << errors.Joined();
            continue;
        }
        EXPECT_TRUE(HasError(errors, c.file, c.pointer, c.fragment)) << errors.Joined();
    }
}

TEST(ControllerFiles, ABrokenControllerIsReportedOnceAndPlaysAsNone) {
    TempDir assets;
    // Valid JSON, but an array where a controller object is expected, so parsing succeeds and the
    // loading still fails.
    WriteFile(assets.path() / "controllers/lid.json", "[]");
    Animator::SetControllerLoader(MakeControllerLoader(assets.path()));
    {
        // The capture starts before the engine and the animators exist, so no message about the
        // controller can come too early for it. The inner scope ends both before the loader is
        // cleared.
        LogCapture log;
        Engine engine;
        GameObject& a = engine.CreateObject("A");
        Animator& first = a.AddComponent<Animator>("lid");
        // A second animator asks for the same broken name; the count of one message below depends
        // on this.
        Animator& second = engine.CreateObject("B").AddComponent<Animator>("lid");
        // Setting a trigger and running frames must be harmless for an animator that has no
        // controller.
        first.SetTrigger("OPEN");
        engine.RunFrames(3, kFrame);
        // With no controller there is no state, and the name is empty.
        EXPECT_EQ(first.currentStateName(), "");
        EXPECT_EQ(second.runtimeController(), nullptr);
        // Two animators and three frames, yet a single message: the failure is not reported again
        // per user or per frame.
        EXPECT_EQ(log.Messages(LogType::Error, "Controller \"lid\" cannot be used").size(), 1u);
    }
    // The loader was made for the temporary directory, which goes away with this test, so it must
    // not stay installed.
    Animator::SetControllerLoader(nullptr);
}

}  // namespace
