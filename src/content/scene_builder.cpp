#include "content/scene_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "content/day_builder.h"
#include "content/json_file.h"
#include "content/json_reader.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/layers.h"

namespace fs = std::filesystem;

namespace {

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

using FindObject = std::function<GameObject*(const std::string&)>;

// References between the objects of one tree, written as paths: set once the whole tree exists,
// whether it was read from a file or made in code.
class References {
    // Picks the first component in attachment order that the predicate accepts. A null object or
    // one without a match gives null.
    static Component* FirstMatching(GameObject* o, const std::function<bool(Component*)>& isType) {
        if (!o) return nullptr;
        for (const auto& c : o->components())
            if (isType(c.get())) return c.get();
        return nullptr;
    }

public:
    void Object(Ref<GameObject>& v, std::string path) {
        m_deferred.push_back([&v, path = std::move(path)](const FindObject& find) { v = Ref<GameObject>(find(path)); });
    }
    void Objects(std::vector<Ref<GameObject>>& v, std::vector<std::string> paths) {
        m_deferred.push_back([&v, paths = std::move(paths)](const FindObject& find) {
            v.clear();
            for (const auto& p : paths) v.push_back(Ref<GameObject>(find(p)));
        });
    }
    template <class Slot>
    void OneComponent(const Slot& slot, std::string path) {
        m_deferred.push_back([isType = slot.isType, assign = slot.assign, path = std::move(path)](const FindObject& find) {
            assign(FirstMatching(find(path), isType));
        });
    }
    template <class Slot>
    void ComponentList(const Slot& slot, std::vector<std::string> paths) {
        m_deferred.push_back(
            [isType = slot.isType, clear = slot.clear, append = slot.append, paths = std::move(paths)](const FindObject& find) {
                clear();
                for (const auto& p : paths) append(FirstMatching(find(p), isType));
            });
    }
    void Resolve(const FindObject& find) {
        for (const auto& resolve : m_deferred) resolve(find);
        m_deferred.clear();
    }

private:
    std::vector<std::function<void(const FindObject&)>> m_deferred;
};

// One component made from its type name, its fields set by `fields`, switched off before it is
// attached when it starts disabled (so that it never wakes while off).
Component& AddBuiltComponent(GameObject& go, const ComponentRegistry& registry, const std::string& type, FieldVisitor* fields,
                             bool enabled) {
    auto c = registry.Create(type);
    if (!c) throw std::runtime_error("unknown component type \"" + type + "\"");
    if (fields) c->VisitFields(*fields);
    if (!enabled) c->SetEnabled(false);
    return go.AddComponent(std::move(c));
}

// A component's fields set through its own field visit, from the record of typed values its node
// holds. A file's fields were checked where they were read (content/scene_reader.h) and a day's are
// the program's own, so a value that does not fit its field here stops the build with the field's
// name.
class ValueFields final : public FieldVisitor {
public:
    ValueFields(const Value& fields, const char* owner, References& refs) : m_fields(fields), m_owner(owner), m_refs(refs) {
        if (!fields.is_object()) Fail("", "fields must be a record");
        m_used.assign(fields.record().size(), false);
    }

    void Field(const char* name, int& v, const Range& range) override {
        if (const Value* j = Take(name)) v = static_cast<int>(Integer(name, *j, range));
    }
    void Field(const char* name, float& v, const Range& range) override {
        if (const Value* j = Take(name)) v = static_cast<float>(Number(name, *j, range));
    }
    void Field(const char* name, glm::vec2& v, const Range& range) override {
        if (const Value* j = Take(name)) v = Vector<2>(name, *j, range);
    }
    void Field(const char* name, glm::vec3& v, const Range& range) override {
        if (const Value* j = Take(name)) v = Vector<3>(name, *j, range);
    }
    void Field(const char* name, std::vector<int>& v, const Range& range) override {
        if (const Value* j = Take(name)) {
            v.clear();
            for (const Value& e : List(name, *j)) v.push_back(static_cast<int>(Integer(name, e, range)));
        }
    }
    void Field(const char* name, std::vector<float>& v, const Range& range) override {
        if (const Value* j = Take(name)) {
            v.clear();
            for (const Value& e : List(name, *j)) v.push_back(static_cast<float>(Number(name, e, range)));
        }
    }
    void Field(const char* name, bool& v) override {
        if (const Value* j = Take(name)) {
            if (!j->is_boolean()) Fail(name, "must be true or false");
            v = j->boolean();
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const Value* j = Take(name)) v = String(name, *j);
    }
    void Field(const char* name, glm::vec4& v) override {
        if (const Value* j = Take(name)) v = Colour(name, *j);
    }
    void Field(const char* name, glm::quat& v) override {
        if (const Value* j = Take(name)) v = glm::quat(glm::radians(Vector<3>(name, *j, kAnyNumber)));
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        if (const Value* j = Take(name)) {
            v.clear();
            for (const Value& e : List(name, *j)) v.push_back(String(name, e));
        }
    }
    void Field(const char* name, PrefabRef& v) override {
        if (const Value* j = Take(name); j && !j->is_null()) v.name = String(name, *j);
    }
    void Field(const char* name, Ref<GameObject>& v) override {
        if (const Value* j = Take(name); j && !j->is_null()) m_refs.Object(v, String(name, *j));
    }
    void Field(const char* name, std::vector<Ref<GameObject>>& v) override {
        if (const Value* j = Take(name)) m_refs.Objects(v, Strings(name, *j));
    }
    void Field(const char* name, OperationArguments& v) override {
        const Value* j = Take(name);
        if (!j) return;
        OperationArguments out;
        for (const Value& e : List(name, *j)) {
            if (e.is_boolean()) out.push_back(OperationArgument::Bool(e.boolean()));
            else if (e.is_number()) out.push_back(OperationArgument::Number(e.number(), e.is_integer()));
            else if (e.is_string()) out.push_back(OperationArgument::String(e.string()));
            else Fail(name, "must hold true/false, numbers and strings");
        }
        v = std::move(out);
    }

    // Every value written must have been taken by a field of the component.
    void CheckAllUsed() const {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) Fail(m_fields.record()[i].first.c_str(), "is no field of the component");
    }

protected:
    void EnumField(const char* name, int& v, EnumNameTable names) override {
        const Value* j = Take(name);
        if (!j) return;
        const std::string& text = String(name, *j);
        const std::optional<int> value = ValueIn(names, text);
        if (!value) Fail(name, "has no value \"" + text + "\"");
        v = *value;
    }
    void ComponentRef(const char* name, ComponentRefSlot& slot) override {
        if (const Value* j = Take(name); j && !j->is_null()) m_refs.OneComponent(slot, String(name, *j));
    }
    void ComponentRefList(const char* name, ComponentListSlot& slot) override {
        if (const Value* j = Take(name)) m_refs.ComponentList(slot, Strings(name, *j));
    }
    void RecordList(const char* name, RecordsSlot& slot) override {
        const Value* j = Take(name);
        if (!j) return;
        const Value::List& records = List(name, *j);
        slot.resize(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            ValueFields sub(records[i], name, m_refs);
            slot.visit(i, sub);
            sub.CheckAllUsed();
        }
    }

private:
    [[noreturn]] void Fail(const char* name, const std::string& what) const {
        throw std::runtime_error(std::string(m_owner) + " field \"" + name + "\" " + what);
    }
    const Value* Take(const char* name) {
        const std::string_view key(name);
        const Value::Record& r = m_fields.record();
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].first == key) {
                m_used[i] = true;
                return &r[i].second;
            }
        return nullptr;
    }
    double Number(const char* name, const Value& j, const Range& range) const {
        if (!j.is_number()) Fail(name, "must be a number");
        const double d = j.number();
        if (!range.Contains(d)) Fail(name, "must be " + range.Describe() + " (is " + Range::Format(d) + ")");
        return d;
    }
    int64_t Integer(const char* name, const Value& j, const Range& range) const {
        if (!j.is_integer()) Fail(name, "must be a whole number");
        Number(name, j, range);
        return j.integer();
    }
    const std::string& String(const char* name, const Value& j) const {
        if (!j.is_string()) Fail(name, "must be a string");
        return j.string();
    }
    const Value::List& List(const char* name, const Value& j) const {
        if (!j.is_array()) Fail(name, "must be a list");
        return j.list();
    }
    std::vector<std::string> Strings(const char* name, const Value& j) const {
        std::vector<std::string> out;
        for (const Value& e : List(name, j)) out.push_back(String(name, e));
        return out;
    }
    template <int N>
    glm::vec<N, float> Vector(const char* name, const Value& j, const Range& range) const {
        const Value::List& l = List(name, j);
        if (l.size() != N) Fail(name, "must hold " + std::to_string(N) + " numbers");
        glm::vec<N, float> out;
        for (int i = 0; i < N; ++i) out[i] = static_cast<float>(Number(name, l[i], range));
        return out;
    }
    // The colour grammar of every file (content/json_reader.h).
    glm::vec4 Colour(const char* name, const Value& j) const {
        std::optional<glm::vec4> c;
        if (j.is_string()) {
            c = ParseHexColour(j.string());
        } else if (j.is_array() && j.size() <= 4) {
            std::array<double, 4> parts{};
            for (size_t i = 0; i < j.size(); ++i) parts[i] = Number(name, j[i], kAnyNumber);
            c = ColourFromParts(std::span(parts).first(j.size()));
        }
        if (!c) Fail(name, "must be a colour");
        return *c;
    }

    const Value& m_fields;
    const char* m_owner;
    References& m_refs;
    std::vector<bool> m_used;
};

// One node's object: its own settings, its components, then its children, in the node's order.
void BuildNode(const Node& o, GameObject& go, const ComponentRegistry& registry, References& refs, bool setActive = true) {
    if (setActive) go.SetActive(o.active);
    if (!o.tag.empty()) go.tag = o.tag;
    if (!o.layer.empty()) go.SetLayer(Layers::NameToLayer(o.layer));
    go.transform().SetLocalPosition(o.position);
    go.transform().SetLocalRotation(glm::quat(glm::radians(o.rotation)));
    go.transform().SetLocalScale(o.scale);
    for (const scene_doc::ComponentNode& comp : o.components) {
        ValueFields v(comp.fields, comp.type.c_str(), refs);
        AddBuiltComponent(go, registry, comp.type, &v, comp.enabled);
        v.CheckAllUsed();
    }
    for (const Node& child : o.children) BuildNode(child, go.CreateChild(child.name), registry, refs);
}

// What only the built tree can tell (bindings to operations and their arguments, references that
// must carry a component of a kind) is checked once the tree and its references exist, before
// anything wakes. The object tree and its nodes are walked side by side (each node's object was
// built as the child of the same place), and a problem points at the component's field in the
// document the tree was read from (`root` is the pointer of the tree's root there).
void CheckBuiltNode(const GameObject& go, const Node& o, const std::string& root, std::vector<size_t>& at, const std::string& file,
                    AssetErrors& errors) {
    const auto& components = go.components();
    for (size_t ci = 0; ci < components.size(); ++ci) {
        std::vector<ContentProblem> problems;
        components[ci]->CheckContent(problems);
        if (problems.empty()) continue;
        std::string pointer = root;
        for (const size_t child : at) pointer += "/children/" + std::to_string(child);
        // The k-th component of a type on the object is the k-th of its entries.
        const char* type = components[ci]->TypeName();
        size_t k = 0;
        for (size_t e = 0; e < ci; ++e) k += std::string_view(components[e]->TypeName()) == type ? 1 : 0;
        for (size_t e = 0; e < o.components.size(); ++e)
            if (o.components[e].type == type && k-- == 0) {
                pointer += "/components/" + std::to_string(e) + "/fields";
                break;
            }
        for (const ContentProblem& p : problems) errors.Add(file, pointer + "/" + p.field, go.Path() + ": " + type + " " + p.what);
    }
    const auto& children = go.children();
    for (size_t i = 0; i < o.children.size() && i < children.size(); ++i) {
        at.push_back(i);
        CheckBuiltNode(*children[i], o.children[i], root, at, file, errors);
        at.pop_back();
    }
}

}  // namespace

void BuildScene(const SceneNodes& nodes, const BuildContext& ctx, Scene& scene) {
    References refs;
    for (const Node& o : nodes.objects) BuildNode(o, scene.CreateRoot(o.name), ctx.registry, refs);
    refs.Resolve([&scene](const std::string& path) { return scene.Find(path); });
    AssetErrors built;
    std::vector<size_t> at;
    for (size_t i = 0; i < nodes.objects.size(); ++i)
        if (GameObject* root = scene.Find(nodes.objects[i].name))
            CheckBuiltNode(*root, nodes.objects[i], "/objects/" + std::to_string(i), at, scene.name(), built);
    if (!built.empty()) throw AssetLoadError(std::move(built));
}

GameObject& BuildPrefab(const Node& prefab, const BuildContext& ctx, Scene& scene, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation) {
    // Built switched off so that nothing wakes before the tree and its references are complete.
    GameObject& root = parent ? parent->CreateChild(prefab.name) : scene.CreateRoot(prefab.name);
    root.SetActive(false);
    References refs;
    BuildNode(prefab, root, ctx.registry, refs, false);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    refs.Resolve([&root](const std::string& path) { return path == "." ? &root : root.Find(path); });
    AssetErrors built;
    std::vector<size_t> at;
    CheckBuiltNode(root, prefab, "", at, root.name, built);
    if (!built.empty()) {
        Engine::Get().Destroy(root);
        throw AssetLoadError(std::move(built));
    }
    root.SetActive(prefab.active);
    return root;
}

std::string PrefabFile(const std::string& name) { return "prefabs/" + name + ".json"; }

bool PrefabFileExists(const fs::path& assetsDir, const std::string& name) {
    // rfind with position 0 only tests the start of the string, so this is a prefix check.
    if (name.rfind("food/", 0) == 0) {
        // Food templates are made from the catalogue: any kind of food is a prefab.
        try {
            // A catalogue that fails to load counts as "no such prefab" here, since the function
            // answers with a plain bool.
            return FoodPrefabExists(name, ContentCatalogue(assetsDir));
        } catch (const AssetLoadError&) { return false; }
    }
    // Any ".." is refused, even inside a name such as "a..b", as are a leading slash and
    // backslashes. Subfolders remain possible: "ui/button" becomes "prefabs/ui/button.json".
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::error_code ec;
    // The overload with an error code returns false on file system errors instead of throwing.
    return fs::is_regular_file(assetsDir / PrefabFile(name), ec);
}

SceneBuilders MakeSceneBuilders(fs::path assetsDir, const ComponentRegistry& registry, SceneFiles files, KeptTrees kept) {
    // The day being prepared, if any: the load of that day takes it, any other load drops it.
    auto prepared = std::make_shared<std::unique_ptr<DayLayout>>();
    SceneBuilders out;
    out.prepare = [assetsDir, prepared](const BuildEntry& entry) -> SceneManager::PrepareStep {
        prepared->reset();
        if (!IsDayFile(entry.path)) return nullptr;
        *prepared = std::make_unique<DayLayout>(assetsDir, entry.path, ContentCatalogue(assetsDir));
        return [prepared] { return !*prepared || (*prepared)->Step(); };
    };
    const bool keeps = files == SceneFiles::Validated && !kept.key.empty() && kept.take && kept.keep;
    out.build = [assetsDir, &registry, files, prepared, keeps, kept = std::move(kept)](Scene& scene, const BuildEntry& entry) {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        AssetErrors errors;
        std::unique_ptr<DayLayout> day = std::move(*prepared);
        try {
            if (IsDayFile(entry.path)) {
                // A day is read whole, with every check, and its objects are made straight from it.
                if (!day || day->file() != entry.path)
                    day = std::make_unique<DayLayout>(assetsDir, entry.path, ContentCatalogue(assetsDir));
                std::optional<scene_doc::SceneNodes> nodes = day->Take(errors);
                if (!errors.empty() || !nodes) throw AssetLoadError(errors);  // a copy: the handler below adds to them
                return BuildScene(*nodes, ctx, scene);
            }
            // A scene file validated at launch is read for its objects alone, or taken up as an
            // earlier launch with the same assets kept its tree.
            const std::string keptName = "scene" + std::to_string(entry.index) + ".cache";
            const std::string keptKey = kept.key + "\n" + entry.path;
            std::optional<scene_doc::SceneNodes> nodes;
            if (keeps) nodes = scene_doc::RestoreTree(kept.take(keptName), keptKey);
            if (!nodes) {
                nodes = LoadSceneNodes(assetsDir, entry.path, ContentCatalogue(assetsDir), files == SceneFiles::Unchecked ? &ctx : nullptr,
                                       errors);
                if (!errors.empty() || !nodes) throw AssetLoadError(errors);
                if (keeps) kept.keep(keptName, scene_doc::SaveTree(*nodes, keptKey));
            }
            BuildScene(*nodes, ctx, scene);
        } catch (const AssetLoadError&) { throw; } catch (const std::exception& e) {
            // Whatever stops a build is the file's fault: name it.
            errors.Add(entry.path, "", std::string("the scene cannot be built: ") + e.what());
            throw AssetLoadError(std::move(errors));
        }
    };
    return out;
}

SceneManager::Builder MakeSceneBuilder(fs::path assetsDir, const ComponentRegistry& registry, SceneFiles files) {
    return MakeSceneBuilders(std::move(assetsDir), registry, files).build;
}

Prefabs::Builder MakePrefabBuilder(fs::path assetsDir, const ComponentRegistry& registry) {
    // Each prefab's tree, read once: every copy is built from it.
    auto cache = std::make_shared<std::map<std::string, Node, std::less<>>>();
    return [assetsDir = std::move(assetsDir), &registry, cache](const PrefabRef& ref, const glm::vec3& pos, const glm::quat& rot,
                                                                GameObject* parent) -> GameObject* {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        auto it = cache->find(ref.name);
        if (it == cache->end()) {
            // Food templates come from the catalogue rather than from files.
            if (std::optional<Node> food = FoodPrefab(ref.name, ContentCatalogue(assetsDir)))
                it = cache->emplace(ref.name, std::move(*food)).first;
        }
        if (it == cache->end()) {
            if (!PrefabFileExists(assetsDir, ref.name)) {
                Log::Error("Unknown prefab \"" + ref.name + "\"");
                return nullptr;
            }
            AssetErrors errors;
            const std::string file = PrefabFile(ref.name);
            std::optional<Node> prefab;
            if (const auto doc = ReadJsonFile(assetsDir, file, errors)) prefab = ReadPrefabNode(*doc, file, &ctx, errors);
            if (!errors.empty() || !prefab) throw AssetLoadError(std::move(errors));
            it = cache->emplace(ref.name, std::move(*prefab)).first;
        }
        Engine& engine = Engine::Get();
        Scene* scene = parent ? parent->scene() : engine.scenes().activeScene();
        if (!scene) scene = &engine.scenes().persistentScene();
        return &BuildPrefab(it->second, ctx, *scene, parent, pos, rot);
    };
}
