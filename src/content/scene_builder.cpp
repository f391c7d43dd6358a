#include "content/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "content/day_builder.h"
#include "content/json_file.h"
#include "content/json_reader.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/layers.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// What a field visit needs besides the JSON: where errors go, whether to write, which paths exist.
struct VisitScope {
    JsonReader& in;
    bool apply;
    const BuildContext& ctx;
    // Validation: path -> component type names on that object (from the document).
    const std::map<std::string, std::vector<std::string>>* docObjects = nullptr;
    // Building: references resolved once the whole tree exists.
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>>* deferred = nullptr;
};

// A component's fields, read through the asset reader: each value is checked (type, range,
// colour grammar, names) where it stands, and written only when the visit applies them.
class JsonFields final : public FieldVisitor {
public:
    JsonFields(const json& fields, std::string pointer, VisitScope& scope) : m_r(scope.in, fields, std::move(pointer)), m_s(scope) {}

    void Field(const char* name, int& v, const Range& range) override {
        if (const json* j = Take(name)) Set(v, In().Integer(*j, At(name), range));
    }
    void Field(const char* name, float& v, const Range& range) override {
        if (const json* j = Take(name)) Set(v, In().Number(*j, At(name), range));
    }
    void Field(const char* name, glm::vec2& v, const Range& range) override {
        if (const json* j = Take(name)) Set(v, In().Vector<2>(*j, At(name), range));
    }
    void Field(const char* name, glm::vec3& v, const Range& range) override {
        if (const json* j = Take(name)) Set(v, In().Vector<3>(*j, At(name), range));
    }
    void Field(const char* name, std::vector<int>& v, const Range& range) override {
        List(name, v, "whole numbers", [&](const json& e, const std::string& at) { return In().Integer(e, at, range); });
    }
    void Field(const char* name, std::vector<float>& v, const Range& range) override {
        List(name, v, "numbers", [&](const json& e, const std::string& at) {
            const std::optional<double> n = In().Number(e, at, range);
            return n ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
        });
    }
    void Field(const char* name, bool& v) override {
        if (const json* j = Take(name)) Set(v, In().Bool(*j, At(name)));
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Take(name)) Set(v, In().String(*j, At(name)));
    }
    void Field(const char* name, glm::vec4& v) override {
        if (const json* j = Take(name)) Set(v, In().Colour(*j, At(name)));
    }
    void Field(const char* name, glm::quat& v) override {
        if (const json* j = Take(name))
            if (const auto euler = In().Vector<3>(*j, At(name), kAnyNumber, "must be an array of 3 Euler angles in degrees"))
                Set(v, std::optional<glm::quat>(glm::quat(glm::radians(*euler))));
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        List(name, v, "strings", [&](const json& e, const std::string& at) { return In().String(e, at); });
    }
    void Field(const char* name, PrefabRef& v) override {
        if (const json* j = Take(name)) {
            if (j->is_null()) return;
            if (!j->is_string()) return Bad(name, "must be the name of a prefab, or null");
            const std::string& prefab = j->get_ref<const std::string&>();
            if (m_s.ctx.prefabExists && !m_s.ctx.prefabExists(prefab)) return Bad(name, "names no prefab: \"" + prefab + "\"");
            if (m_s.apply) v.name = prefab;
        }
    }
    void Field(const char* name, Ref<GameObject>& v) override {
        const json* j = Take(name);
        if (!j || j->is_null()) return;
        if (!j->is_string()) return Bad(name, "must be the path of an object, or null");
        const std::string path = j->get<std::string>();
        if (!CheckPath(At(name), path, nullptr)) return;
        if (m_s.apply && m_s.deferred) m_s.deferred->push_back([&v, path](const auto& find) { v = Ref<GameObject>(find(path)); });
    }
    void Field(const char* name, std::vector<Ref<GameObject>>& v) override {
        std::vector<std::string> paths;
        if (!Paths(name, nullptr, paths)) return;
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back([&v, paths](const auto& find) {
                v.clear();
                for (const auto& p : paths) v.push_back(Ref<GameObject>(find(p)));
            });
    }

    void Field(const char* name, OperationArguments& v) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "must be an array of constants: true/false, numbers and strings");
        OperationArguments out;
        for (size_t i = 0; i < j->size(); ++i) {
            const json& e = (*j)[i];
            if (e.is_boolean()) out.push_back(OperationArgument::Bool(e.get<bool>()));
            else if (e.is_number()) out.push_back(OperationArgument::Number(e.get<double>(), e.is_number_integer()));
            else if (e.is_string()) out.push_back(OperationArgument::String(e.get<std::string>()));
            else return In().Error(At(name) + "/" + std::to_string(i), "must be true/false, a number or a string");
        }
        if (m_s.apply) v = std::move(out);
    }

    void ReportUnused(const char* typeName) {
        if (!m_r.value().is_object()) return;
        for (const auto& item : m_r.value().items())
            if (!m_used.count(item.key())) m_r.Bad(item.key(), std::string("unknown field of ") + typeName);
    }

protected:
    void EnumField(const char* name, int& v, EnumNameTable names) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_string()) return Bad(name, "must be a value name");
        const std::string& text = j->get_ref<const std::string&>();
        const std::optional<int> value = ValueIn(names, text);
        if (!value) return Bad(name, "unknown value \"" + text + "\"");
        if (m_s.apply) v = *value;
    }

    void ComponentRef(const char* name, ComponentRefSlot& slot) override {
        const json* j = Take(name);
        if (!j || j->is_null()) return;
        if (!j->is_string()) return Bad(name, "must be the path of an object with a " + std::string(slot.typeName) + ", or null");
        const std::string path = j->get<std::string>();
        if (!CheckPath(At(name), path, &slot.isType)) return;
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back(
                [isType = slot.isType, assign = slot.assign, path](const auto& find) { assign(FirstMatching(find(path), isType)); });
    }
    void ComponentRefList(const char* name, ComponentListSlot& slot) override {
        std::vector<std::string> paths;
        if (!Paths(name, &slot.isType, paths)) return;
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back([isType = slot.isType, clear = slot.clear, append = slot.append, paths](const auto& find) {
                clear();
                for (const auto& p : paths) append(FirstMatching(find(p), isType));
            });
    }
    void RecordList(const char* name, RecordsSlot& slot) override {
        const json* j = Take(name);
        if (!j) return;
        if (!In().Array(*j, At(name), {}, "records")) return;
        slot.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            const std::string ptr = At(name) + "/" + std::to_string(i);
            if (!(*j)[i].is_object()) {
                In().Error(ptr, "must be an object");
                continue;
            }
            JsonFields sub((*j)[i], ptr, m_s);
            slot.visit(i, sub);
            sub.ReportUnused(name);
        }
    }

private:
    JsonReader& In() { return m_s.in; }
    // A field's pointer, for messages. A build reads checked documents, where nothing is reported:
    // it spells no pointers.
    std::string At(const char* name) const { return m_s.apply ? std::string() : m_r.At(name); }

    static Component* FirstMatching(GameObject* o, const std::function<bool(Component*)>& isType) {
        if (!o) return nullptr;
        for (const auto& c : o->components())
            if (isType(c.get())) return c.get();
        return nullptr;
    }

    bool CheckPath(const std::string& at, const std::string& path, const std::function<bool(Component*)>* accepts) {
        if (!m_s.docObjects) return true;
        auto it = m_s.docObjects->find(path);
        if (it == m_s.docObjects->end()) {
            In().Error(at, "names no object: \"" + path + "\"");
            return false;
        }
        if (!accepts) return true;
        for (const std::string& type : it->second) {
            auto probe = m_s.ctx.registry.Create(type);
            if (probe && (*accepts)(probe.get())) return true;
        }
        In().Error(at, "object \"" + path + "\" has no component of the required type");
        return false;
    }

    // An array of object paths, each checked (and, for components, of the required type).
    bool Paths(const char* name, const std::function<bool(Component*)>* accepts, std::vector<std::string>& paths) {
        const json* j = Take(name);
        if (!j) return false;
        if (!In().Array(*j, At(name), {}, "object paths")) return false;
        bool ok = true;
        for (size_t i = 0; i < j->size(); ++i) {
            const std::string at = At(name) + "/" + std::to_string(i);
            const std::optional<std::string> path = In().String((*j)[i], at, false, "must be the path of an object");
            ok = path && CheckPath(at, *path, accepts) && ok;
            if (path) paths.push_back(*path);
        }
        return ok;
    }

    template <class T, class Read>
    void Set(T& v, const std::optional<Read>& read) {
        if (read && m_s.apply) v = static_cast<T>(*read);
    }

    template <class T, class ReadOne>
    void List(const char* name, std::vector<T>& v, const char* what, ReadOne readOne) {
        const json* j = Take(name);
        if (!j) return;
        if (!In().Array(*j, At(name), {}, what)) return;
        std::vector<T> out;
        out.reserve(j->size());
        bool ok = true;
        for (size_t i = 0; i < j->size(); ++i) {
            const auto e = readOne((*j)[i], At(name) + "/" + std::to_string(i));
            if (e) out.push_back(*e);
            else ok = false;
        }
        if (ok && m_s.apply) v = std::move(out);
    }
    const json* Take(const char* name) {
        const json* j = m_r.Optional(name);
        if (j && !m_s.apply) m_used.insert(name);
        return j;
    }
    void Bad(const char* name, const std::string& what) { m_r.Bad(name, what); }

    ObjectReader m_r;
    VisitScope& m_s;
    std::set<std::string> m_used;
};

void CollectObjects(const json& o, const std::string& path, std::map<std::string, std::vector<std::string>>& out) {
    if (!o.is_object()) return;
    auto& types = out[path];
    if (o.contains("components") && o["components"].is_array())
        for (const auto& c : o["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string()) types.push_back(c["type"].get<std::string>());
    if (o.contains("children") && o["children"].is_array())
        for (const auto& child : o["children"])
            if (child.is_object() && child.contains("name") && child["name"].is_string()) {
                const std::string name = child["name"].get<std::string>();
                CollectObjects(child, path.empty() || path == "." ? name : path + "/" + name, out);
            }
}

// Object names are path steps: not empty, no '/', and not the prefab root's ".".
bool IsObjectName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos && name != "."; }

// Deeper trees than this are refused: no scene needs them, and the walks below recurse.
constexpr int kMaxDepth = 48;

int Depth(const json& o, int limit) {
    if (limit <= 0) return 1;
    int deepest = 0;
    if (o.is_object() && o.contains("children") && o["children"].is_array())
        for (const auto& c : o["children"]) deepest = std::max(deepest, Depth(c, limit - 1));
    return deepest + 1;
}

void ValidateComponent(const json& comp, const std::string& cp, VisitScope& s) {
    JsonReader& in = s.in;
    if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string()) return in.Error(cp, "must be an object with a \"type\"");
    ObjectReader r(in, comp, cp);
    r.ReportUnknownKeys({"type", "fields", "enabled"}, "unknown key of a component");
    const std::string& type = comp["type"].get_ref<const std::string&>();
    auto probe = s.ctx.registry.Create(type);
    if (!probe) return r.Bad("type", "unknown component type \"" + type + "\"");
    r.Bool("enabled", true);
    const json* fields = r.Optional("fields");
    if (!fields) return;
    if (!fields->is_object()) return r.Bad("fields", "must be an object");
    JsonFields v(*fields, r.At("fields"), s);
    probe->VisitFields(v);
    v.ReportUnused(probe->TypeName());
}

void ValidateObject(const json& o, const std::string& op, VisitScope& s) {
    JsonReader& in = s.in;
    if (!o.is_object()) return in.Error(op, "must be an object");
    ObjectReader r(in, o, op);
    r.ReportUnknownKeys({"name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"},
                        "unknown key of an object");
    const json* name = r.Optional("name");
    if (!name || !name->is_string() || !IsObjectName(name->get_ref<const std::string&>()))
        r.Bad("name", "missing, or not a non-empty name without '/'");
    r.Bool("active", true);
    if (r.Has("tag"))
        if (const auto tag = r.String("tag", std::nullopt, false, "must be a tag of the project settings"); tag && !Layers::TagExists(*tag))
            r.Bad("tag", "must be a tag of the project settings");
    if (r.Has("layer"))
        if (const auto layer = r.String("layer", std::nullopt, false, "must be a layer name of the project settings");
            layer && Layers::NameToLayer(*layer) < 0)
            r.Bad("layer", "must be a layer name of the project settings");
    for (const char* key : {"position", "rotation", "scale"}) r.Vec3(key, kAnyNumber, glm::vec3(0.0f));
    r.Each("components", false, {}, "components", [&](const json& comp, const std::string& cp) { ValidateComponent(comp, cp, s); });
    const json* children = r.Array("children", false, {}, "objects", "must be an array of objects");
    if (!children) return;
    std::set<std::string> names;
    for (size_t i = 0; i < children->size(); ++i) {
        const json& child = (*children)[i];
        const std::string cp = r.At("children") + "/" + std::to_string(i);
        ValidateObject(child, cp, s);
        if (child.is_object() && child.contains("name") && child["name"].is_string() &&
            !names.insert(child["name"].get<std::string>()).second)
            in.Error(cp + "/name", "two children share this name; paths would be ambiguous");
    }
}

glm::vec3 Vec3(const json& o, const char* key, glm::vec3 fallback) {
    if (!o.contains(key)) return fallback;
    const json& v = o[key];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

void BuildObject(const json& o, GameObject& go, VisitScope& s, bool setActive = true) {
    if (setActive) go.SetActive(o.value("active", true));
    if (o.contains("tag")) go.tag = o["tag"].get<std::string>();
    if (o.contains("layer")) go.SetLayer(Layers::NameToLayer(o["layer"].get<std::string>()));
    go.transform().SetLocalPosition(Vec3(o, "position", glm::vec3(0.0f)));
    go.transform().SetLocalRotation(glm::quat(glm::radians(Vec3(o, "rotation", glm::vec3(0.0f)))));
    go.transform().SetLocalScale(Vec3(o, "scale", glm::vec3(1.0f)));
    if (o.contains("components"))
        for (const json& comp : o["components"]) {
            auto c = s.ctx.registry.Create(comp["type"].get<std::string>());
            if (comp.contains("fields")) {
                JsonFields v(comp["fields"], "", s);
                c->VisitFields(v);
            }
            if (comp.contains("enabled") && !comp["enabled"].get<bool>()) {
                // Switched off before it is attached, so that it never wakes while off.
                c->SetEnabled(false);
            }
            go.AddComponent(std::move(c));
        }
    if (o.contains("children"))
        for (const json& child : o["children"]) BuildObject(child, go.CreateChild(child["name"].get<std::string>()), s);
}

// What only the built tree can tell (bindings to operations and their arguments, references that
// must carry a component of a kind) is checked once the tree and its references exist, before
// anything wakes. Each problem points into the document at the component's field.
void CheckBuiltObject(const GameObject& go, const json& o, const std::string& pointer, const std::string& file, AssetErrors& errors) {
    std::map<std::string, int> seen;  // the k-th component of a type on the object is the k-th of its entries
    for (const auto& c : go.components()) {
        std::vector<ContentProblem> problems;
        c->CheckContent(problems);
        const int k = seen[c->TypeName()]++;
        if (problems.empty()) continue;
        std::string at = pointer;
        int n = 0;
        if (o.contains("components"))
            for (size_t i = 0; i < o["components"].size(); ++i)
                if (o["components"][i]["type"] == c->TypeName() && n++ == k) at = pointer + "/components/" + std::to_string(i) + "/fields";
        for (const ContentProblem& p : problems) errors.Add(file, at + "/" + p.field, go.Path() + ": " + c->TypeName() + " " + p.what);
    }
    if (!o.contains("children")) return;
    for (size_t i = 0; i < o["children"].size(); ++i) {
        const json& child = o["children"][i];
        if (GameObject* g = go.Find(child["name"].get<std::string>()))
            CheckBuiltObject(*g, child, pointer + "/children/" + std::to_string(i), file, errors);
    }
}

}  // namespace

void ValidateScene(const json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors) {
    JsonReader in(file, errors);
    if (!doc.is_object()) return in.Error("", "a scene must be an object with \"name\" and \"objects\"");
    ObjectReader r(in, doc, "");
    r.ReportUnknownKeys({"name", "objects"}, "unknown key of a scene");
    if (!r.Has("name")) r.Bad("name", "missing or not a string");
    else r.String("name", std::nullopt, false, "missing or not a string");
    const json* roots = r.Optional("objects");
    if (!roots || !roots->is_array()) return r.Bad("objects", "missing or not an array of objects");
    for (size_t i = 0; i < roots->size(); ++i)
        if (Depth((*roots)[i], kMaxDepth + 1) > kMaxDepth)
            return in.Error("/objects/" + std::to_string(i), "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    std::map<std::string, std::vector<std::string>> objects;
    for (const auto& o : *roots)
        if (o.is_object() && o.contains("name") && o["name"].is_string()) CollectObjects(o, o["name"].get<std::string>(), objects);
    VisitScope s{in, false, ctx, &objects, nullptr};
    std::set<std::string> names;
    for (size_t i = 0; i < roots->size(); ++i) {
        const json& o = (*roots)[i];
        ValidateObject(o, "/objects/" + std::to_string(i), s);
        if (o.is_object() && o.contains("name") && o["name"].is_string() && !names.insert(o["name"].get<std::string>()).second)
            in.Error("/objects/" + std::to_string(i) + "/name", "two roots share this name; paths would be ambiguous");
    }
}

void ValidatePrefab(const json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors) {
    JsonReader in(file, errors);
    if (Depth(doc, kMaxDepth + 1) > kMaxDepth) return in.Error("", "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    std::map<std::string, std::vector<std::string>> objects;
    CollectObjects(doc, ".", objects);
    VisitScope s{in, false, ctx, &objects, nullptr};
    ValidateObject(doc, "", s);
}

void BuildScene(const json& doc, const BuildContext& ctx, Scene& scene) {
    AssetErrors sink;  // validated already; nothing lands here
    JsonReader in("", sink);
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>> deferred;
    VisitScope s{in, true, ctx, nullptr, &deferred};
    for (const json& o : doc["objects"]) BuildObject(o, scene.CreateRoot(o["name"].get<std::string>()), s);
    const auto find = [&scene](const std::string& path) { return scene.Find(path); };
    for (const auto& resolve : deferred) resolve(find);
    AssetErrors built;
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        const json& o = doc["objects"][i];
        if (GameObject* root = scene.Find(o["name"].get<std::string>()))
            CheckBuiltObject(*root, o, "/objects/" + std::to_string(i), scene.name(), built);
    }
    if (!built.empty()) throw AssetLoadError(std::move(built));
}

GameObject& BuildPrefab(const json& doc, const BuildContext& ctx, Scene& scene, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation) {
    AssetErrors sink;
    JsonReader in("", sink);
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>> deferred;
    VisitScope s{in, true, ctx, nullptr, &deferred};
    const std::string name = doc["name"].get<std::string>();
    // Built switched off so that nothing wakes before the tree and its references are complete.
    GameObject* rootPtr = nullptr;
    if (parent) {
        GameObject& probe = parent->CreateChild(name);
        rootPtr = &probe;
    } else {
        rootPtr = &scene.CreateRoot(name);
    }
    GameObject& root = *rootPtr;
    root.SetActive(false);
    BuildObject(doc, root, s, false);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    const auto find = [&root](const std::string& path) { return path == "." ? &root : root.Find(path); };
    for (const auto& resolve : deferred) resolve(find);
    AssetErrors built;
    CheckBuiltObject(root, doc, "", root.name, built);
    if (!built.empty()) {
        Engine::Get().Destroy(root);
        throw AssetLoadError(std::move(built));
    }
    root.SetActive(doc.value("active", true));
    return root;
}

std::string PrefabFile(const std::string& name) { return "prefabs/" + name + ".json"; }

bool PrefabFileExists(const fs::path& assetsDir, const std::string& name) {
    if (name.rfind("food/", 0) == 0) {
        // Food templates are made from the catalogue: any kind of food is a prefab.
        try {
            return FoodPrefabExists(name, ContentCatalogue(assetsDir));
        } catch (const AssetLoadError&) { return false; }
    }
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::error_code ec;
    return fs::is_regular_file(assetsDir / PrefabFile(name), ec);
}

SceneManager::Builder MakeSceneBuilder(fs::path assetsDir, const ComponentRegistry& registry, SceneFiles files) {
    return [assetsDir = std::move(assetsDir), &registry, files](Scene& scene, const BuildEntry& entry) {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        AssetErrors errors;
        try {
            auto doc = LoadSceneDocument(assetsDir, entry.path, ContentCatalogue(assetsDir), errors);
            if (doc && files == SceneFiles::Unchecked) ValidateScene(*doc, entry.path, ctx, errors);
            if (!errors.empty()) throw AssetLoadError(std::move(errors));
            BuildScene(*doc, ctx, scene);
        } catch (const AssetLoadError&) { throw; } catch (const std::exception& e) {
            // Whatever stops a build is the file's fault: name it.
            errors.Add(entry.path, "", std::string("the scene cannot be built: ") + e.what());
            throw AssetLoadError(std::move(errors));
        }
    };
}

Prefabs::Builder MakePrefabBuilder(fs::path assetsDir, const ComponentRegistry& registry) {
    auto cache = std::make_shared<std::map<std::string, json>>();
    return [assetsDir = std::move(assetsDir), &registry, cache](const PrefabRef& ref, const glm::vec3& pos, const glm::quat& rot,
                                                                GameObject* parent) -> GameObject* {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        auto it = cache->find(ref.name);
        if (it == cache->end()) {
            // Food templates come from the catalogue rather than from files.
            if (auto food = FoodPrefabDocument(ref.name, ContentCatalogue(assetsDir)))
                it = cache->emplace(ref.name, std::move(*food)).first;
        }
        if (it == cache->end()) {
            if (!PrefabFileExists(assetsDir, ref.name)) {
                Log::Error("Unknown prefab \"" + ref.name + "\"");
                return nullptr;
            }
            AssetErrors errors;
            auto doc = ReadJsonFile(assetsDir, PrefabFile(ref.name), errors);
            if (doc) ValidatePrefab(*doc, PrefabFile(ref.name), ctx, errors);
            if (!errors.empty()) throw AssetLoadError(std::move(errors));
            it = cache->emplace(ref.name, std::move(*doc)).first;
        }
        Engine& engine = Engine::Get();
        Scene* scene = parent ? parent->scene() : engine.scenes().activeScene();
        if (!scene) scene = &engine.scenes().persistentScene();
        return &BuildPrefab(it->second, ctx, *scene, parent, pos, rot);
    };
}
