// The presentation components in scene data: their fields read from JSON, and button bindings
// are checked against the operations of the built objects.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/scene_builder.h"
#include "platform/engine.h"
#include "platform/feedback/feedback_player.h"
#include "platform/operations.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

// Declared by hand instead of through a header, so the name and parameter type must match the
// definition or the test fails to link.
void RegisterPresentationComponents(ComponentRegistry& r);

namespace {

// A binding target that only counts its calls, so a test can tell that a click reached the built
// object and how often.
class WinScreenProbe : public Component {
    TIFFIN_COMPONENT(WinScreenProbe)
    int nextClicks = 0;
    // The string is the name a binding's "operation" must match in full: "NextButtonClick", two
    // letters short, is reported as an error below.
    void VisitOperations(OperationVisitor& v) override {
        v.Operation("NextButtonClicked", [this] { ++nextClicks; });
    }
};

class PresentationContentTest : public ::testing::Test {
protected:
    // The constructor body runs after ctx has been made from the still empty registry, so the
    // builds find these types only because ctx refers to the registry and does not hold a copy of
    // it.
    PresentationContentTest() {
        RegisterPresentationComponents(registry);
        registry.Register<WinScreenProbe>();
    }
    // Builds into the persistent scene at the origin. glm takes w first, so quat(1, 0, 0, 0) is
    // the identity rotation.
    GameObject& Build(const nlohmann::json& doc) {
        return BuildPrefab(Read(doc), ctx, engine.scenes().persistentScene(), nullptr, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    }
    // ASSERT_* needs a void function, so a failed read is recorded with EXPECT_TRUE and an empty
    // node is returned for the caller to go on with.
    scene_doc::Node Read(const nlohmann::json& doc) {
        AssetErrors errors;
        std::optional<scene_doc::Node> prefab = ReadPrefabNode(doc, "prefabs/test.json", &ctx, errors);
        EXPECT_TRUE(prefab) << errors.Joined();
        return prefab ? std::move(*prefab) : scene_doc::Node{};
    }

    // Members are destroyed in reverse order, so the engine outlives the registry and ctx, and ctx
    // can be initialised from a registry that already exists.
    Engine engine;
    ComponentRegistry registry;
    BuildContext ctx{registry, nullptr};
};

// RectTransform is component 0 and Button component 1, and the binding is the first entry of
// onClick. The expected paths "/components/1/fields/onClick/0/..." rest on this order.
nlohmann::json ButtonObject(const std::string& name, const nlohmann::json& binding) {
    return {{"name", name}, {"components", {{{"type", "RectTransform"}}, {{"type", "Button"}, {"fields", {{"onClick", {binding}}}}}}}};
}

TEST_F(PresentationContentTest, BindingCheckReportsMissingTargetsAndOperations) {
    const auto screens = [](std::vector<nlohmann::json> buttons) {
        // nlohmann/json turns a brace list of string-keyed pairs into an object, so array() states
        // that the children are a list. WinScreen is child 0, which puts the first button passed
        // in at /children/1.
        nlohmann::json children = nlohmann::json::array({{{"name", "WinScreen"}, {"components", {{{"type", "WinScreenProbe"}}}}}});
        for (auto& b : buttons) children.push_back(std::move(b));
        return nlohmann::json{{"name", "Screens"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}};
    };

    // A good binding builds, and runs the operation of the built object.
    GameObject& root = Build(screens({ButtonObject("Next", {{"target", "WinScreen"}, {"operation", "NextButtonClicked"}})}));
    std::string why;
    EXPECT_TRUE(root.Find("Next")->GetComponent<Button>()->CheckBinding(why)) << why;
    EXPECT_TRUE(why.empty());
    // Click reports whether the binding ran. The probe's counter then shows that it ran exactly
    // once, on the WinScreen built in this tree.
    EXPECT_TRUE(root.Find("Next")->GetComponent<Button>()->Click());
    EXPECT_EQ(root.Find("WinScreen")->GetComponent<WinScreenProbe>()->nextClicks, 1);

    // Bad bindings stop the build and say which button and why.
    const nlohmann::json bad = screens({ButtonObject("Typo", {{"target", "WinScreen"}, {"operation", "NextButtonClick"}}),
                                        ButtonObject("NoOperation", {{"target", "WinScreen"}}),
                                        ButtonObject("NoTarget", {{"target", nullptr}, {"operation", "NextButtonClicked"}})});
    // A try block is used instead of EXPECT_THROW because the message itself is checked. Any other
    // exception type passes the handler and fails the test.
    try {
        // Read succeeds on this document, so the broken bindings are found while building, once
        // the target can be looked up, and not while parsing.
        BuildPrefab(Read(bad), ctx, engine.scenes().persistentScene(), nullptr, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        FAIL() << "a broken binding must not build";
    } catch (const AssetLoadError& e) {
        // One exception carries all three problems: the check goes on after the first broken
        // button, so a designer sees the whole list at once.
        const std::string text = e.what();
        // Each names the field it is about, then the button and why.
        EXPECT_NE(text.find("/children/1/components/1/fields/onClick/0/operation: Screens/Typo: Button"), std::string::npos) << text;
        EXPECT_NE(text.find("\"NextButtonClick\""), std::string::npos) << text;
        // The path ends in /operation although this binding has no such key: it points to where
        // the value belongs.
        EXPECT_NE(text.find("/children/2/components/1/fields/onClick/0/operation: Screens/NoOperation: Button no operation"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("/children/3/components/1/fields/onClick/0/target: Screens/NoTarget: Button no target"), std::string::npos)
            << text;
    }
}

TEST_F(PresentationContentTest, SceneFieldsReachTheComponents) {
    const nlohmann::json doc = {
        {"name", "Apple"},
        {"children",
         {{{"name", "Model"},
           {"components",
            {{{"type", "MeshRenderer"},
              {"fields", {{"mesh", "Torus"}, {"majorRadius", 0.3}, {"color", "#FF000080"}, {"castShadows", false}}}}}}},
          {{"name", "Bar"}, {"components", {{{"type", "Image"}, {"fields", {{"fillMethod", "Radial360"}, {"fillAmount", 3}}}}}}},
          {{"name", "Spawn_FB"},
           {"components",
            {{{"type", "FeedbackPlayer"},
              {"fields",
               {{"sounds", {{{"clip", "pop"}, {"minPitch", 0.5}, {"maxPitch", 0.5}}}},
                {"scalePunches", {{{"target", "Model"}, {"amount", 0.25}}}}}}}}}}}}};
    GameObject& root = Build(doc);

    const MeshRenderer* mesh = root.Find("Model")->GetComponent<MeshRenderer>();
    EXPECT_EQ(mesh->shape.kind, MeshKind::Torus);
    // The JSON number 0.3 is a double and is narrowed to float once, which gives exactly 0.3f, so
    // no tolerance is needed.
    EXPECT_EQ(mesh->shape.majorRadius, 0.3f);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(mesh->color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FALSE(mesh->castShadows);

    const Image* bar = root.Find("Bar")->GetComponent<Image>();
    EXPECT_EQ(bar->fillMethod, ImageFillMethod::Radial360);
    // The document asks for 3, and the component limits it to a full bar of 1.
    EXPECT_EQ(bar->fillAmount(), 1.0f);

    FeedbackPlayer* fb = root.Find("Spawn_FB")->GetComponent<FeedbackPlayer>();
    ASSERT_NE(fb->SoundStep(), nullptr);
    EXPECT_EQ(fb->SoundStep()->clip, "pop");
    ASSERT_EQ(fb->scalePunches.size(), 1u);
    // The target is written as the name "Model", which belongs to a sibling of Spawn_FB, and must
    // resolve to the object built in this same tree.
    EXPECT_EQ(fb->scalePunches[0].target.Get(), root.Find("Model"));
    EXPECT_TRUE(fb->InvokeOperation("PlayFeedbacks"));
    // minPitch and maxPitch are both 0.5, so the range holds a single value and the played pitch
    // can be compared exactly.
    EXPECT_EQ(fb->lastPitch(), 0.5f);
}

TEST_F(PresentationContentTest, UnknownNamesAreAssetErrors) {
    const nlohmann::json doc = {{"name", "Box"},
                                {"components",
                                 {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Toroid"}}}},
                                  {{"type", "FeedbackPlayer"}, {"fields", {{"sounds", {{{"clip", "pop"}, {"pitch", 2}}}}}}}}}};
    AssetErrors errors;
    // Validation adds to the list instead of throwing, so an unknown value ("Toroid") and an
    // unknown key ("pitch") in different components are both reported, in document order.
    ValidatePrefab(doc, "prefabs/box.json", ctx, errors);
    // ASSERT, because the lines below index the list.
    ASSERT_EQ(errors.list().size(), 2u) << errors.Joined();
    EXPECT_EQ(errors.list()[0].pointer, "/components/0/fields/mesh");
    EXPECT_EQ(errors.list()[1].pointer, "/components/1/fields/sounds/0/pitch");
}

}  // namespace
