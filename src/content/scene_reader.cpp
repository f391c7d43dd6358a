/*
 * Turns parsed scene and prefab JSON into Node trees, collecting problems with their pointers in
 * AssetErrors instead of stopping at the first. ReadObject recurses through the children and hands
 * each component to ReadComponent. When a BuildContext is given, a throwaway component from the
 * registry visits its fields with FieldChecks, which compares the JSON with the declared types.
 * References are only noted in the shared ReadScope during this walk; CheckPaths resolves them
 * afterwards, since a path may name an object that comes later. A document with a problem yields
 * no tree.
 */
#include "content/scene_reader.h"

#include <map>
#include <set>
#include <vector>

#include "content/json_reader.h"
#include "platform/fields.h"
#include "platform/layers.h"

using nlohmann::json;

namespace {

using scene_doc::ComponentNode;
using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

// Deeper trees than this are refused: no scene needs them, and reading and building recurse.
constexpr int kMaxDepth = 48;

// Object names are path steps: not empty, no '/', and not the prefab root's ".".
bool IsObjectName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos && name != "."; }

// A reference read from a field, checked once the whole tree is known. No `accepts`: any object.
struct PathToCheck {
    // The pointer says where in the file the reference stands, for the error; the path is the
    // object it names.
    std::string pointer, path;
    // Held by value, because it is called after the field visit that supplied it has ended.
    std::function<bool(Component*)> accepts;
};

// State shared by the whole recursion over one document. Only FieldChecks adds to the paths, and
// it runs only when there is a context, so paths that are not empty imply that fields is not null.
struct ReadScope {
    JsonReader& in;
    const BuildContext* fields;  // null: the fields are taken as written
    std::vector<PathToCheck> paths;
    // Once set, each ReadObject on the way up returns nothing, so the reading ends without
    // visiting further objects.
    bool tooDeep = false;
};

// A component's fields checked against its own field visit: each value's type, range, colour
// grammar and names where it stands; references once the tree is read.
class FieldChecks final : public FieldVisitor {
public:
    // The overloads leave the component's own values alone, which is why their parameters are
    // unnamed: only the JSON is checked here. A field missing from the JSON is accepted without a
    // word.
    FieldChecks(const json& fields, std::string pointer, ReadScope& scope) : m_r(scope.in, fields, std::move(pointer)), m_s(scope) {}

    void Field(const char* name, int& /*v*/, const Range& range) override {
        if (const json* j = Take(name)) In().Integer(*j, m_r.At(name), range);
    }
    void Field(const char* name, float& /*v*/, const Range& range) override {
        if (const json* j = Take(name)) In().Number(*j, m_r.At(name), range);
    }
    void Field(const char* name, glm::vec2& /*v*/, const Range& range) override {
        if (const json* j = Take(name)) In().Vector<2>(*j, m_r.At(name), range);
    }
    void Field(const char* name, glm::vec3& /*v*/, const Range& range) override {
        if (const json* j = Take(name)) In().Vector<3>(*j, m_r.At(name), range);
    }
    void Field(const char* name, std::vector<int>& /*v*/, const Range& range) override {
        Each(name, "whole numbers", [&](const json& e, const std::string& at) { In().Integer(e, at, range); });
    }
    void Field(const char* name, std::vector<float>& /*v*/, const Range& range) override {
        Each(name, "numbers", [&](const json& e, const std::string& at) { In().Number(e, at, range); });
    }
    void Field(const char* name, bool& /*v*/) override {
        if (const json* j = Take(name)) In().Bool(*j, m_r.At(name));
    }
    void Field(const char* name, std::string& /*v*/) override {
        if (const json* j = Take(name)) In().String(*j, m_r.At(name));
    }
    void Field(const char* name, glm::vec4& /*v*/) override {
        if (const json* j = Take(name)) In().Colour(*j, m_r.At(name));
    }
    // A rotation is held as a quaternion but written as three Euler angles, so three numbers are
    // expected here, not four.
    void Field(const char* name, glm::quat& /*v*/) override {
        if (const json* j = Take(name)) In().Vector<3>(*j, m_r.At(name), kAnyNumber, "must be an array of 3 Euler angles in degrees");
    }
    void Field(const char* name, std::vector<std::string>& /*v*/) override {
        Each(name, "strings", [&](const json& e, const std::string& at) { In().String(e, at); });
    }
    // Null means no prefab. Without a prefabExists callback in the context, the value is only
    // checked to be a string and the name goes unverified.
    void Field(const char* name, PrefabRef& /*v*/) override {
        const json* j = Take(name);
        if (!j || j->is_null()) return;
        const std::optional<std::string> prefab = In().String(*j, m_r.At(name), false, "must be the name of a prefab, or null");
        if (prefab && m_s.fields->prefabExists && !m_s.fields->prefabExists(*prefab)) m_r.Bad(name, "names no prefab: \"" + *prefab + "\"");
    }
    // Passing no test for the component means that any object at the path will do.
    void Field(const char* name, Ref<GameObject>& /*v*/) override {
        const json* j = Take(name);
        if (j && !j->is_null()) Path(name, *j, nullptr, "must be the path of an object, or null");
    }
    void Field(const char* name, std::vector<Ref<GameObject>>& /*v*/) override { Paths(name, nullptr); }
    // Null, lists and records are refused as constants. Only the first wrong one is reported, as
    // the error also leaves the loop's method.
    void Field(const char* name, OperationArguments& /*v*/) override {
        const json* j = Take(name);
        if (!j) return;
        if (!In().Array(*j, m_r.At(name), {}, "constants", "must be an array of constants: true/false, numbers and strings")) return;
        for (size_t i = 0; i < j->size(); ++i)
            if (const json& e = (*j)[i]; !e.is_boolean() && !e.is_number() && !e.is_string())
                return In().Error(m_r.At(name) + "/" + std::to_string(i), "must be true/false, a number or a string");
    }

    // Has to run after the field visit, which fills m_used: a key that no visited field asked for
    // is then unknown, such as a misspelt name.
    void ReportUnused(const char* typeName) {
        if (!m_r.value().is_object()) return;
        for (const auto& item : m_r.value().items())
            if (!m_used.count(item.key())) m_r.Bad(item.key(), std::string("unknown field of ") + typeName);
    }

protected:
    // An enum is written by the name of its value, so a number is refused even where it would
    // match one.
    void EnumField(const char* name, int& /*v*/, EnumNameTable names) override {
        const json* j = Take(name);
        if (!j) return;
        if (const auto text = In().String(*j, m_r.At(name), false, "must be a value name"); text && !ValueIn(names, *text))
            m_r.Bad(name, "unknown value \"" + *text + "\"");
    }
    void ComponentRef(const char* name, ComponentRefSlot& slot) override {
        const json* j = Take(name);
        if (j && !j->is_null())
            Path(name, *j, &slot.isType, "must be the path of an object with a " + std::string(slot.typeName) + ", or null");
    }
    void ComponentRefList(const char* name, ComponentListSlot& slot) override { Paths(name, &slot.isType); }
    // The slot is resized to the JSON's length first, so that visit(i) has a record to show. Each
    // record gets its own FieldChecks, and with it its own set of used names, but shares the
    // scope, so references inside records are checked with all the others. An entry that is no
    // object is reported and the rest are still checked.
    void RecordList(const char* name, RecordsSlot& slot) override {
        const json* j = Take(name);
        if (!j || !In().Array(*j, m_r.At(name), {}, "records")) return;
        slot.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            const std::string ptr = m_r.At(name) + "/" + std::to_string(i);
            if (!(*j)[i].is_object()) {
                In().Error(ptr, "must be an object");
                continue;
            }
            FieldChecks sub((*j)[i], ptr, m_s);
            slot.visit(i, sub);
            sub.ReportUnused(name);
        }
    }

private:
    JsonReader& In() { return m_s.in; }

    // An object's path, checked once the tree is read.
    void Path(const char* name, const json& j, const std::function<bool(Component*)>* accepts, const std::string& message) {
        if (const auto path = In().String(j, m_r.At(name), false, message))
            m_s.paths.push_back({m_r.At(name), *path, accepts ? *accepts : nullptr});
    }
    // An array of object paths, each checked once the tree is read.
    void Paths(const char* name, const std::function<bool(Component*)>* accepts) {
        const json* j = Take(name);
        if (!j || !In().Array(*j, m_r.At(name), {}, "object paths")) return;
        for (size_t i = 0; i < j->size(); ++i) {
            const std::string at = m_r.At(name) + "/" + std::to_string(i);
            if (const std::optional<std::string> path = In().String((*j)[i], at, false, "must be the path of an object"))
                m_s.paths.push_back({at, *path, accepts ? *accepts : nullptr});
        }
    }
    template <class CheckOne>
    void Each(const char* name, const char* what, CheckOne checkOne) {
        const json* j = Take(name);
        if (!j || !In().Array(*j, m_r.At(name), {}, what)) return;
        for (size_t i = 0; i < j->size(); ++i) checkOne((*j)[i], m_r.At(name) + "/" + std::to_string(i));
    }
    // Marks the name as used as soon as it is present, before its value is checked, so a known
    // field with a wrong value is not reported as unknown too.
    const json* Take(const char* name) {
        const json* j = m_r.Optional(name);
        if (j) m_used.insert(name);
        return j;
    }

    ObjectReader m_r;
    ReadScope& m_s;
    std::set<std::string> m_used;
};

// Returning nothing drops the component, but the error noted beforehand makes the whole document
// fail in the end. Wrong values within the fields do not stop it, so that one pass finds as many
// problems as it can.
std::optional<ComponentNode> ReadComponent(const json& comp, const std::string& cp, ReadScope& s) {
    ObjectReader r(s.in, comp, cp);
    const json* type = r.Optional("type");
    if (!type || !type->is_string()) {
        s.in.Error(cp, "must be an object with a \"type\"");
        return std::nullopt;
    }
    r.ReportUnknownKeys({"type", "fields", "enabled"}, "unknown key of a component");
    ComponentNode out;
    out.type = type->get<std::string>();
    std::unique_ptr<Component> probe;
    if (s.fields) {
        // The instance serves only to learn which fields the type has, and is gone when this
        // function returns. Without a context an unknown type passes here.
        probe = s.fields->registry.Create(out.type);
        if (!probe) {
            r.Bad("type", "unknown component type \"" + out.type + "\"");
            return std::nullopt;
        }
    }
    out.enabled = r.Bool("enabled", true).value_or(true);
    const json* fields = r.Optional("fields");
    if (!fields) return out;
    if (!fields->is_object()) {
        r.Bad("fields", "must be an object");
        return std::nullopt;
    }
    if (probe) {
        FieldChecks v(*fields, r.At("fields"), s);
        probe->VisitFields(v);
        v.ReportUnused(probe->TypeName());
    }
    // The fields are kept as the JSON wrote them, not as the probe saw them.
    out.fields = Value::FromJson(*fields);
    return out;
}

// One object and what it holds; nothing when it is no object or nests too deep (then the scope
// says so and the reading stops).
std::optional<Node> ReadObject(const json& o, const std::string& op, int depth, ReadScope& s) {
    // The root has depth 1, so 48 levels are accepted and the 49th is refused. The test comes
    // before anything else, which bounds the recursion.
    if (depth > kMaxDepth) {
        s.tooDeep = true;
        return std::nullopt;
    }
    if (!o.is_object()) {
        s.in.Error(op, "must be an object");
        return std::nullopt;
    }
    ObjectReader r(s.in, o, op);
    r.ReportUnknownKeys({"name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"},
                        "unknown key of an object");
    Node node;
    const json* name = r.Optional("name");
    if (name && name->is_string()) node.name = name->get<std::string>();
    // The error does not end the reading: the rest of the object is still checked, and a name such
    // as "a/b" stays in the node until the document is refused.
    if (!name || !name->is_string() || !IsObjectName(node.name)) r.Bad("name", "missing, or not a non-empty name without '/'");
    node.active = r.Bool("active", true).value_or(true);
    // When the tag is absent or refused, node.tag stays empty, which stands for the default.
    if (r.Has("tag")) {
        const char* message = "must be a tag of the project settings";
        if (const auto tag = r.String("tag", std::nullopt, false, message); tag && !Layers::TagExists(*tag)) r.Bad("tag", message);
        else if (tag) node.tag = *tag;
    }
    if (r.Has("layer")) {
        const char* message = "must be a layer name of the project settings";
        if (const auto layer = r.String("layer", std::nullopt, false, message); layer && Layers::NameToLayer(*layer) < 0)
            r.Bad("layer", message);
        else if (layer) node.layer = *layer;
    }
    // The value_or lets reading continue with the default pose when a vector could not be read.
    node.position = r.Vec3("position", kAnyNumber, glm::vec3(0.0f)).value_or(glm::vec3(0.0f));
    node.rotation = r.Vec3("rotation", kAnyNumber, glm::vec3(0.0f)).value_or(glm::vec3(0.0f));
    node.scale = r.Vec3("scale", kAnyNumber, glm::vec3(1.0f)).value_or(glm::vec3(1.0f));
    if (const json* comps = r.Array("components", false, {}, "components")) {
        node.components.reserve(comps->size());
        for (size_t i = 0; i < comps->size(); ++i)
            if (auto c = ReadComponent((*comps)[i], r.At("components") + "/" + std::to_string(i), s))
                node.components.push_back(std::move(*c));
    }
    const json* children = r.Array("children", false, {}, "objects", "must be an array of objects");
    if (!children) return node;
    node.children.reserve(children->size());
    std::set<std::string> names;
    for (size_t i = 0; i < children->size(); ++i) {
        const json& child = (*children)[i];
        const std::string cp = r.At("children") + "/" + std::to_string(i);
        std::optional<Node> built = ReadObject(child, cp, depth + 1, s);
        // Must be asked before the next test: a child that merely failed is skipped and its
        // siblings are read, but too deep a tree ends everything.
        if (s.tooDeep) return std::nullopt;
        if (!built) continue;
        // Names need to differ only among siblings, as the parent's path tells the others apart.
        // An empty name was already reported and is not compared.
        if (!built->name.empty() && !names.insert(built->name).second)
            s.in.Error(cp + "/name", "two children share this name; paths would be ambiguous");
        node.children.push_back(std::move(*built));
    }
    return node;
}

using ObjectTypes = std::map<std::string, std::vector<std::string>>;  // path -> its components' types

// Builds the paths that references use. In a scene, child B of root A is "A/B"; in a prefab, whose
// root is ".", child B is just "B" and its child C is "B/C". An object without components still
// gets an entry, so a plain object reference finds it. An unnamed child is left out with all below
// it, having no path.
void CollectObjects(const Node& o, const std::string& path, ObjectTypes& out) {
    auto& types = out[path];
    for (const ComponentNode& c : o.components) types.push_back(c.type);
    for (const Node& child : o.children)
        if (!child.name.empty()) CollectObjects(child, path == "." ? child.name : path + "/" + child.name, out);
}

// The references of the fields, now that every object of the tree is known.
void CheckPaths(ReadScope& s, const ObjectTypes& objects) {
    for (const PathToCheck& p : s.paths) {
        const auto it = objects.find(p.path);
        if (it == objects.end()) {
            s.in.Error(p.pointer, "names no object: \"" + p.path + "\"");
            continue;
        }
        // For a plain object reference, existing is enough.
        if (!p.accepts) continue;
        bool found = false;
        for (const std::string& type : it->second) {
            // The test works on a component, not on a type name, so an instance of each type the
            // object holds is created to ask it. One match is enough, whichever component it is.
            const auto probe = s.fields->registry.Create(type);
            found = found || (probe && p.accepts(probe.get()));
        }
        if (!found) s.in.Error(p.pointer, "object \"" + p.path + "\" has no component of the required type");
    }
}

std::string TooDeep() { return "objects nest deeper than " + std::to_string(kMaxDepth) + " levels"; }

}  // namespace

std::optional<SceneNodes> ReadSceneNodes(const json& doc, const std::string& file, const BuildContext* fields, AssetErrors& errors) {
    JsonReader top(file, errors);
    if (!doc.is_object()) {
        top.Error("", "a scene must be an object with \"name\" and \"objects\"");
        return std::nullopt;
    }
    // The caller's list may already hold problems of other files; the mark lets the final test
    // count only those added from here on.
    const size_t mark = top.Mark();
    ObjectReader r(top, doc, "");
    r.ReportUnknownKeys({"name", "objects"}, "unknown key of a scene");
    SceneNodes out;
    // A missing name is noted and the objects are read all the same, whereas a missing "objects"
    // array ends the reading because there is nothing to walk.
    if (!r.Has("name")) r.Bad("name", "missing or not a string");
    else if (auto name = r.String("name", std::nullopt, false, "missing or not a string")) out.name = std::move(*name);
    const json* roots = r.Optional("objects");
    if (!roots || !roots->is_array()) {
        r.Bad("objects", "missing or not an array of objects");
        return std::nullopt;
    }
    // The objects' problems are kept aside: a tree that nests too deep is reported alone.
    AssetErrors objectErrors;
    JsonReader in(file, objectErrors);
    ReadScope s{in, fields, {}, false};
    out.objects.reserve(roots->size());
    std::set<std::string> names;
    for (size_t i = 0; i < roots->size(); ++i) {
        const std::string op = "/objects/" + std::to_string(i);
        std::optional<Node> node = ReadObject((*roots)[i], op, 1, s);
        // Returning here discards the object problems gathered so far and leaves the depth error
        // in their place.
        if (s.tooDeep) {
            top.Error(op, TooDeep());
            return std::nullopt;
        }
        if (!node) continue;
        if (!node->name.empty() && !names.insert(node->name).second)
            in.Error(op + "/name", "two roots share this name; paths would be ambiguous");
        out.objects.push_back(std::move(*node));
    }
    if (!s.paths.empty()) {
        ObjectTypes objects;
        for (const Node& o : out.objects)
            if (!o.name.empty()) CollectObjects(o, o.name, objects);
        CheckPaths(s, objects);
    }
    // The object problems have to join the caller's list before FailedSince is asked, or a scene
    // with broken objects would be returned as good.
    errors.Append(objectErrors);
    if (top.FailedSince(mark)) return std::nullopt;
    return out;
}

// The prefab is a single object at the document's top, so its pointer is empty and its references
// start from "." instead of the root's name. All its problems go to a list of its own first, so
// whether that list is empty decides the result, whatever the caller's list already held.
std::optional<Node> ReadPrefabNode(const json& doc, const std::string& file, const BuildContext* fields, AssetErrors& errors) {
    AssetErrors objectErrors;
    JsonReader in(file, objectErrors);
    ReadScope s{in, fields, {}, false};
    std::optional<Node> root = ReadObject(doc, "", 1, s);
    if (s.tooDeep) {
        errors.Add(file, "", TooDeep());
        return std::nullopt;
    }
    // A root that could not be read has no paths worth checking; its own error is already in the
    // list.
    if (root && !s.paths.empty()) {
        ObjectTypes objects;
        CollectObjects(*root, ".", objects);
        CheckPaths(s, objects);
    }
    errors.Append(objectErrors);
    if (!objectErrors.empty()) return std::nullopt;
    return root;
}

// Reads with the context, so component types, fields and references are checked too. The tree is
// thrown away: the outcome is what was added to errors.
void ValidateScene(const json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors) {
    ReadSceneNodes(doc, file, &ctx, errors);
}

void ValidatePrefab(const json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors) {
    ReadPrefabNode(doc, file, &ctx, errors);
}
