// Button bindings that carry constant arguments: checked against the operation's parameters when
// the scene is built (a wrong count or type is an asset error at the argument), and passed on a
// click exactly as written.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "content/component_registry.h"
#include "content/scene_builder.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/operations.h"
#include "platform/scene.h"
#include "platform/ui/button.h"

using nlohmann::json;

namespace {

// Puts a scene document with a Packer and a Button through reading and building, then looks at
// what became of the button's one binding. SceneWith wraps a binding in such a document and Build
// returns the errors of whichever step failed. With no errors, the first test takes the built
// binding from the button and invokes it on the Packer, whose fields then show what arrived. The
// second test expects one error per bad binding and compares its file, pointer and message.
enum class Lid : int32_t { none = 0, Open = 1, Shut = 2 };
TIFFIN_ENUM_NAMES(Lid, none, Open, Shut)

class Packer : public Component {
    TIFFIN_COMPONENT(Packer)
    int count = 0;
    float speed = 0.0f;
    bool fast = false;
    std::string label;
    Lid lid = Lid::none;
    int plainPresses = 0;
    // Takes five parameters of five different kinds, so every argument position goes through a
    // different type check. Their order fixes the error pointers: the bool, for example, is
    // /arguments/2.
    void Pack(int c, float s, bool f, const std::string& l, Lid d) {
        count = c;
        speed = s;
        fast = f;
        label = l;
        lid = d;
    }
    void VisitOperations(OperationVisitor& v) override {
        v.Operation("Pack", this, &Packer::Pack);
        // Takes no parameters, so even a single argument is one too many.
        v.Operation("Press", [this] { ++plainPresses; });
    }
};

const ComponentRegistry& Registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry reg;
        reg.Register<Packer>();
        reg.Register<Button>();
        return reg;
    }();
    return r;
}

// The Button is object 1, its component is index 0 and the binding is entry 0 of "onClick". The
// pointer prefix in the error test depends on this layout, so moving anything here changes the
// expected pointers.
json SceneWith(const json& binding) {
    return {{"name", "Bindings"},
            {"objects",
             {{{"name", "Packer"}, {"components", {{{"type", "Packer"}}}}},
              {{"name", "Button"}, {"components", {{{"type", "Button"}, {"fields", {{"onClick", {binding}}}}}}}}}}};
}

// Validates and builds; the errors of both steps.
AssetErrors Build(const json& doc, Scene& scene) {
    const BuildContext ctx{Registry(), nullptr};
    AssetErrors errors;
    const auto nodes = ReadSceneNodes(doc, "scenes/bindings.json", &ctx, errors);
    // Without nodes there is nothing to build, so the reading errors are the whole result.
    if (!nodes) return errors;
    try {
        // Building reports through an exception. Its own list is returned in place of the one
        // filled while reading; the two are not merged.
        BuildScene(*nodes, ctx, scene);
    } catch (const AssetLoadError& e) { return e.errors(); }
    return errors;
}

TEST(BindingArguments, AClickPassesTheConstantsAsWritten) {
    Engine engine;
    Scene scene("Bindings", 1);
    const AssetErrors errors =
        Build(SceneWith({{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {3, 1.5, true, "bento", "Shut"}}}), scene);
    // Stops here on an error, because the lines below dereference the results of Find and
    // GetComponent unchecked.
    ASSERT_TRUE(errors.empty()) << errors.Joined();
    Packer* packer = scene.Find("Packer")->GetComponent<Packer>();
    // The scene is still dormant: run the binding as a click would.
    const ButtonBinding& binding = scene.Find("Button")->GetComponent<Button>()->bindings.at(0);
    ASSERT_TRUE(packer->InvokeOperation(binding.operation, binding.arguments));
    EXPECT_EQ(packer->count, 3);
    EXPECT_FLOAT_EQ(packer->speed, 1.5f);
    EXPECT_TRUE(packer->fast);
    EXPECT_EQ(packer->label, "bento");
    // The name "Shut" from the document has become the enum value 2.
    EXPECT_EQ(packer->lid, Lid::Shut);
    for (const auto& root : scene.roots()) engine.DestroyImmediate(*root);
}

TEST(BindingArguments, AWrongCountOrTypeIsAnAssetErrorAtTheArgument) {
    const std::string at = "/objects/1/components/0/fields/onClick/0";
    struct Case {
        const char* name;
        json binding;
        std::string pointer;
        std::string message;  // part of it
    };
    // In these braces a list made up of pairs that start with a string becomes a JSON object, and
    // other lists become arrays. So {3, 1.5} is an argument array, while {{"a", 1}} in the last
    // case is an object.
    const Case cases[] = {
        {"too few",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {3, 1.5}}},
         at + "/arguments",
         "\"Pack\" takes 5 arguments (int, float, bool, string, value name), 2 given"},
        {"arguments for none", {{"target", "Packer"}, {"operation", "Press"}, {"arguments", {1}}}, at + "/arguments", "takes 0 arguments"},
        {"fraction for a whole number",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {2.5, 1, true, "a", "Open"}}},
         at + "/arguments/0",
         "must be a whole number"},
        {"text for a flag",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {2, 1, "yes", "a", "Open"}}},
         at + "/arguments/2",
         "must be true or false"},
        {"number for text",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {2, 1, true, 7, "Open"}}},
         at + "/arguments/3",
         "must be a string"},
        {"unknown value name",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {2, 1, true, "a", "Ajar"}}},
         at + "/arguments/4",
         "must be one of \"none\", \"Open\", \"Shut\""},
        {"not a constant",
         {{"target", "Packer"}, {"operation", "Pack"}, {"arguments", {2, 1, true, {{"a", 1}}, "Open"}}},
         at + "/arguments/3",
         "must be true/false, a number or a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Scene scene("Bindings", 1);
        const AssetErrors errors = Build(SceneWith(c.binding), scene);
        // Exactly one error: a wrong count, for example, must not also bring complaints about
        // single arguments.
        ASSERT_EQ(errors.list().size(), 1u) << errors.Joined();
        // The object argument is reported under the path given to ReadSceneNodes, the other cases
        // under the name "Bindings". Wrapping the literal in std::string makes this a comparison
        // of text, not of pointers.
        EXPECT_EQ(errors.list()[0].file, c.name == std::string("not a constant") ? "scenes/bindings.json" : "Bindings");
        EXPECT_EQ(errors.list()[0].pointer, c.pointer);
        EXPECT_NE(errors.list()[0].message.find(c.message), std::string::npos) << errors.list()[0].message;
        for (const auto& root : scene.roots()) engine.DestroyImmediate(*root);
    }
}

}  // namespace
