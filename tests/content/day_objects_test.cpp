// A day's objects are made in code and built straight from their typed tree. They must be the
// objects its written document builds (the document is what the validator checks), field by field;
// a value the content code gets wrong stops the build with the component and field; and what only
// a built tree can tell is reported at the same pointer as for a scene file.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "content/component_registry.h"
#include "content/day_builder.h"
#include "content/scene_builder.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "support/headless_world.h"

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

namespace {

// Every value a component's fields hold that can be read back, one line each.
class FieldDump final : public FieldVisitor {
public:
    // The dump only borrows the stream, so the stream must outlive it. Dump below makes a new
    // FieldDump for each object and hands them all the same stream, which keeps the text in
    // visiting order.
    explicit FieldDump(std::ostringstream& out) : m_out(out) {}
    void Field(const char* n, int& v, const Range&) override { m_out << n << "=" << v << "\n"; }
    void Field(const char* n, float& v, const Range&) override { Num(n, &v, 1); }
    // Vectors and quaternions go to Num as a pointer to x and a count, which relies on glm laying
    // their components side by side as floats.
    void Field(const char* n, glm::vec2& v, const Range&) override { Num(n, &v.x, 2); }
    void Field(const char* n, glm::vec3& v, const Range&) override { Num(n, &v.x, 3); }
    void Field(const char* n, std::vector<int>& v, const Range&) override {
        m_out << n << "=";
        for (int e : v) m_out << e << ",";
        m_out << "\n";
    }
    void Field(const char* n, std::vector<float>& v, const Range&) override { Num(n, v.data(), v.size()); }
    void Field(const char* n, bool& v) override { m_out << n << "=" << v << "\n"; }
    void Field(const char* n, std::string& v) override { m_out << n << "=" << v << "\n"; }
    void Field(const char* n, glm::vec4& v) override { Num(n, &v.x, 4); }
    void Field(const char* n, glm::quat& v) override { Num(n, &v.x, 4); }
    void Field(const char* n, std::vector<std::string>& v) override {
        m_out << n << "=";
        for (const auto& e : v) m_out << e << ",";
        m_out << "\n";
    }
    void Field(const char* n, PrefabRef& v) override { m_out << n << "=" << v.name << "\n"; }
    // An object is written as its path and not its address: the two scenes hold different objects
    // at different addresses, and only the path can be equal in both.
    void Field(const char* n, Ref<GameObject>& v) override { m_out << n << "=" << (v ? v->Path() : "null") << "\n"; }
    void Field(const char* n, std::vector<Ref<GameObject>>& v) override {
        m_out << n << "=";
        for (const auto& e : v) m_out << (e ? e->Path() : "null") << ",";
        m_out << "\n";
    }
    void Field(const char* n, OperationArguments& v) override { m_out << n << "=" << v.size() << " arguments\n"; }

protected:
    void EnumField(const char* n, int& v, EnumNameTable) override { m_out << n << "=" << v << "\n"; }
    // References to components and records cannot be read back through the visit.
    void ComponentRef(const char*, ComponentRefSlot&) override {}
    void ComponentRefList(const char*, ComponentListSlot&) override {}
    void RecordList(const char*, RecordsSlot&) override {}

private:
    // Nine significant digits are enough to tell any two floats apart, so equal text means equal
    // values: 0.1f prints as 0.100000001. An empty list prints just the name and the equals sign,
    // which still differs from a list holding a zero.
    void Num(const char* n, const float* v, size_t count) {
        m_out << n << "=";
        char buf[32];
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(buf, sizeof buf, "%.9g,", v[i]);
            m_out << buf;
        }
        m_out << "\n";
    }
    std::ostringstream& m_out;
};

// Writes the object, its components in order, its local placement and then its children, depth
// first. The order of components and of children is thus part of what is compared, and a swapped
// pair of children makes two dumps differ.
void Dump(const GameObject& go, std::ostringstream& out) {
    out << go.Path() << " active=" << go.activeSelf() << " tag=" << go.tag << " layer=" << go.layer() << "\n";
    FieldDump fields(out);
    for (const auto& c : go.components()) {
        out << "  " << c->TypeName() << " enabled=" << c->enabled() << "\n";
        c->VisitFields(fields);
    }
    const glm::vec3 p = go.transform().localPosition(), s = go.transform().localScale();
    const glm::quat r = go.transform().localRotation();
    // Ten numbers of at most 15 characters, such as -1.17549435e-38, and the words between them
    // stay well below 400.
    char buf[400];
    std::snprintf(buf, sizeof buf, "  at %.9g %.9g %.9g turn %.9g %.9g %.9g %.9g scale %.9g %.9g %.9g\n", p.x, p.y, p.z, r.x, r.y, r.z, r.w,
                  s.x, s.y, s.z);
    out << buf;
    for (const auto& child : go.children()) Dump(*child, out);
}

std::string Dump(const Scene& scene) {
    std::ostringstream out;
    for (const auto& root : scene.roots()) Dump(*root, out);
    return out.str();
}

class DayObjectsTest : public ::testing::Test {
protected:
    // Reports expansion errors without stopping, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. On failure the caller gets a tree without objects.
    SceneNodes Day(const std::string& file) {
        AssetErrors errors;
        std::optional<SceneNodes> day = ExpandDay(TIFFIN_SOURCE_ASSETS, file, ContentCatalogue(TIFFIN_SOURCE_ASSETS), errors);
        EXPECT_TRUE(errors.empty()) << errors.Joined();
        return day ? *day : SceneNodes{};
    }
    void Clear(Scene& scene) {
        for (const auto& root : scene.roots()) world.engine.DestroyImmediate(*root);
    }
    const BuildContext ctx{ComponentRegistry::Game(), nullptr};
    HeadlessWorld world;
};

TEST_F(DayObjectsTest, ADayBuiltFromItsTreeIsTheDayItsDocumentReadBackBuilds) {
    // A day of food boxes only, and one that ends with a special box.
    for (const char* file : {"days/day_01.json", "days/day_02.json"}) {
        SCOPED_TRACE(file);
        const SceneNodes day = Day(file);
        // Day gives an empty tree after a failed expansion. Stopping here keeps two empty scenes
        // from being compared.
        ASSERT_FALSE(day.objects.empty());
        // Both scenes get the same name and number, so that the route from tree to objects is the
        // only thing that differs.
        Scene straight(day.name, 1), written(day.name, 1);
        BuildScene(day, ctx, straight);
        AssetErrors errors;
        // The second route goes through text form: the tree is turned into JSON and read back with
        // the same registry, so a value lost or altered on the way shows up as a differing line.
        const std::optional<SceneNodes> read = ReadSceneNodes(ToJson(day), file, &ctx, errors);
        ASSERT_TRUE(read) << errors.Joined();
        BuildScene(*read, ctx, written);
        const std::string a = Dump(straight), b = Dump(written);
        // Two dumps that are both nearly empty would be equal as well, so the size is checked
        // before equality is worth anything.
        EXPECT_GT(a.size(), 10000u) << "the dump shows the objects and their fields";
        EXPECT_EQ(a, b);
        Clear(straight);
        Clear(written);
    }
}

TEST_F(DayObjectsTest, AValueThatDoesNotFitItsFieldStopsTheBuildNamingIt) {
    struct Case {
        const char* what;
        Value fields;
        const char* message;
    };
    // Each row breaks one thing: a wrong name with a fitting value, a fitting name with the wrong
    // type, or the right type out of range. The message starts with the component's name because
    // the loop picks the component from it.
    const Case cases[] = {
        {"a field the component does not have", {{"sise", Value::Array({1, 1, 1})}}, "BoxCollider field \"sise\" is no field"},
        {"a number where a list stands", {{"size", 2.0}}, "BoxCollider field \"size\" must be a list"},
        {"words where true or false stands", {{"isTrigger", "yes"}}, "BoxCollider field \"isTrigger\" must be true or false"},
        {"a mass out of its range", {{"mass", -1.0}}, "Rigidbody field \"mass\" must be from 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node box = scene_doc::Obj("Box");
        // rfind with position 0 is a starts-with test. Messages beginning with Rigidbody get that
        // component and the rest get a BoxCollider, so a row for a third component needs this
        // choice extended.
        scene_doc::AddComponent(box, std::string(c.message).rfind("Rigidbody", 0) == 0 ? "Rigidbody" : "BoxCollider", c.fields);
        SceneNodes nodes{"Broken", {box}};
        Scene scene("Broken", 1);
        try {
            BuildScene(nodes, ctx, scene);
            // ADD_FAILURE lets the test run on, so Clear still follows and the remaining cases are
            // tried; FAIL would return from the test here.
            ADD_FAILURE() << "built";
        } catch (const std::exception& e) { EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what(); }
        Clear(scene);
    }
}

TEST_F(DayObjectsTest, AProblemOnlyTheBuiltTreeShowsIsReportedAtItsPointer) {
    SceneNodes day = Day("days/day_01.json");
    // If no object has the name, the index stays 0 and the type check below is what notices.
    size_t popups = 0;
    for (size_t i = 0; i < day.objects.size(); ++i)
        if (day.objects[i].name == "RewardPopups") popups = i;
    // A reference into the tree, so the edit below reaches the build. The component is found by
    // being the last on its object, which the next line confirms.
    scene_doc::ComponentNode& poper = day.objects[popups].components.back();
    ASSERT_EQ(poper.type, "UnlockablePoper");
    poper.fields["itemPops"][0]["ItemType"] = "LunchBox";  // the item carries a food reward
    Scene scene(day.name, 1);
    try {
        BuildScene(day, ctx, scene);
        ADD_FAILURE() << "a reward without its component must not build";
    } catch (const AssetLoadError& e) {
        ASSERT_EQ(e.errors().list().size(), 1u) << e.what();
        // The pointer ends in Item although ItemType was edited: the kind is a proper one by
        // itself, and the clash appears at the object the item refers to. With the popups at index
        // 5 and three components it would be /objects/5/components/2/fields/itemPops/0/Item.
        EXPECT_EQ(e.errors().list()[0].pointer, "/objects/" + std::to_string(popups) + "/components/" +
                                                    std::to_string(day.objects[popups].components.size() - 1) + "/fields/itemPops/0/Item");
    }
    Clear(scene);
}

}  // namespace
