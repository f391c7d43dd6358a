#include "content/scene_builder.h"

#include <algorithm>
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

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using scene_doc::Node;
using scene_doc::SceneNodes;
using scene_doc::Value;

using FindObject = std::function<GameObject*(const std::string&)>;

// References between the objects of one tree, written as paths: set once the whole tree exists,
// whether it was read from a file or made in code.
class References {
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

// What a field visit needs besides the JSON: where errors go, whether to write, which paths exist.
struct VisitScope {
    JsonReader& in;
    bool apply;
    const BuildContext& ctx;
    // Validation: path -> component type names on that object (from the document).
    const std::map<std::string, std::vector<std::string>>* docObjects = nullptr;
    // Building: references resolved once the whole tree exists.
    References* deferred = nullptr;
};

// One component made from its type name, its fields set by `fields`, switched off before it is
// attached when it starts disabled (so that it never wakes while off). Files and code alike.
Component& AddBuiltComponent(GameObject& go, const ComponentRegistry& registry, const std::string& type, FieldVisitor* fields,
                             bool enabled) {
    auto c = registry.Create(type);
    if (!c) throw std::runtime_error("unknown component type \"" + type + "\"");
    if (fields) c->VisitFields(*fields);
    if (!enabled) c->SetEnabled(false);
    return go.AddComponent(std::move(c));
}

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
        if (m_s.apply && m_s.deferred) m_s.deferred->Object(v, path);
    }
    void Field(const char* name, std::vector<Ref<GameObject>>& v) override {
        std::vector<std::string> paths;
        if (!Paths(name, nullptr, paths)) return;
        if (m_s.apply && m_s.deferred) m_s.deferred->Objects(v, std::move(paths));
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
        if (m_s.apply && m_s.deferred) m_s.deferred->OneComponent(slot, path);
    }
    void ComponentRefList(const char* name, ComponentListSlot& slot) override {
        std::vector<std::string> paths;
        if (!Paths(name, &slot.isType, paths)) return;
        if (m_s.apply && m_s.deferred) m_s.deferred->ComponentList(slot, std::move(paths));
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

// A component's fields made in code (a day's objects): the same field visit as a file's, over a
// record of typed values. What the content code writes is the program's own, so a value that does
// not fit its field is a fault of the program: it stops the build with the field's name.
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
        const Value::Record& r = m_fields.record();
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i].first == name) {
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
    glm::vec4 Colour(const char* name, const Value& j) const {
        if (j.is_string()) {
            if (const auto c = ParseHexColour(j.string())) return *c;
        } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            glm::vec4 out(1.0f);
            for (size_t i = 0; i < j.size(); ++i) out[static_cast<int>(i)] = static_cast<float>(Number(name, j[i], kUnit));
            return out;
        }
        Fail(name, "must be a colour");
    }

    const Value& m_fields;
    const char* m_owner;
    References& m_refs;
    std::vector<bool> m_used;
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

// An object's own settings, the same for a file's object and one made in code.
void SetUpObject(GameObject& go, bool setActive, bool active, const std::string* tag, const std::string* layer, glm::vec3 position,
                 glm::vec3 rotation, glm::vec3 scale) {
    if (setActive) go.SetActive(active);
    if (tag) go.tag = *tag;
    if (layer) go.SetLayer(Layers::NameToLayer(*layer));
    go.transform().SetLocalPosition(position);
    go.transform().SetLocalRotation(glm::quat(glm::radians(rotation)));
    go.transform().SetLocalScale(scale);
}

void BuildObject(const json& o, GameObject& go, VisitScope& s, bool setActive = true) {
    SetUpObject(go, setActive, o.value("active", true), o.contains("tag") ? &o["tag"].get_ref<const std::string&>() : nullptr,
                o.contains("layer") ? &o["layer"].get_ref<const std::string&>() : nullptr, Vec3(o, "position", glm::vec3(0.0f)),
                Vec3(o, "rotation", glm::vec3(0.0f)), Vec3(o, "scale", glm::vec3(1.0f)));
    if (o.contains("components"))
        for (const json& comp : o["components"]) {
            std::optional<JsonFields> v;
            if (comp.contains("fields")) v.emplace(comp["fields"], "", s);
            AddBuiltComponent(go, s.ctx.registry, comp["type"].get_ref<const std::string&>(), v ? &*v : nullptr,
                              !comp.contains("enabled") || comp["enabled"].get<bool>());
        }
    if (o.contains("children"))
        for (const json& child : o["children"]) BuildObject(child, go.CreateChild(child["name"].get<std::string>()), s);
}

void BuildNode(const Node& o, GameObject& go, const ComponentRegistry& registry, References& refs, bool setActive = true) {
    SetUpObject(go, setActive, o.active, o.tag.empty() ? nullptr : &o.tag, o.layer.empty() ? nullptr : &o.layer, o.position, o.rotation,
                o.scale);
    for (const scene_doc::ComponentNode& comp : o.components) {
        ValueFields v(comp.fields, comp.type.c_str(), refs);
        AddBuiltComponent(go, registry, comp.type, &v, comp.enabled);
        v.CheckAllUsed();
    }
    for (const Node& child : o.children) BuildNode(child, go.CreateChild(child.name), registry, refs);
}

// The same checks over a tree made in code, which built each node's object as its child of the
// same place: the two trees are walked side by side, and pointers are spelled only for a problem.
void CheckBuiltNode(const GameObject& go, const Node& o, std::vector<size_t>& at, const std::string& file, AssetErrors& errors) {
    const auto& components = go.components();
    for (size_t ci = 0; ci < components.size(); ++ci) {
        std::vector<ContentProblem> problems;
        components[ci]->CheckContent(problems);
        if (problems.empty()) continue;
        std::string pointer = "/objects/" + std::to_string(at[0]);
        for (size_t d = 1; d < at.size(); ++d) pointer += "/children/" + std::to_string(at[d]);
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
        CheckBuiltNode(*children[i], o.children[i], at, file, errors);
        at.pop_back();
    }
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
    References deferred;
    VisitScope s{in, true, ctx, nullptr, &deferred};
    for (const json& o : doc["objects"]) BuildObject(o, scene.CreateRoot(o["name"].get<std::string>()), s);
    deferred.Resolve([&scene](const std::string& path) { return scene.Find(path); });
    AssetErrors built;
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        const json& o = doc["objects"][i];
        if (GameObject* root = scene.Find(o["name"].get<std::string>()))
            CheckBuiltObject(*root, o, "/objects/" + std::to_string(i), scene.name(), built);
    }
    if (!built.empty()) throw AssetLoadError(std::move(built));
}

void BuildScene(const SceneNodes& nodes, const BuildContext& ctx, Scene& scene) {
    References refs;
    for (const Node& o : nodes.objects) BuildNode(o, scene.CreateRoot(o.name), ctx.registry, refs);
    refs.Resolve([&scene](const std::string& path) { return scene.Find(path); });
    AssetErrors built;
    std::vector<size_t> at;
    for (size_t i = 0; i < nodes.objects.size(); ++i)
        if (GameObject* root = scene.Find(nodes.objects[i].name)) {
            at.assign(1, i);
            CheckBuiltNode(*root, nodes.objects[i], at, scene.name(), built);
        }
    if (!built.empty()) throw AssetLoadError(std::move(built));
}

GameObject& BuildPrefab(const json& doc, const BuildContext& ctx, Scene& scene, GameObject* parent, const glm::vec3& position,
                        const glm::quat& rotation) {
    AssetErrors sink;
    JsonReader in("", sink);
    References deferred;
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
    deferred.Resolve([&root](const std::string& path) { return path == "." ? &root : root.Find(path); });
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

SceneBuilders MakeSceneBuilders(fs::path assetsDir, const ComponentRegistry& registry, SceneFiles files) {
    // The day being prepared, if any: the load of that day takes it, any other load drops it.
    auto prepared = std::make_shared<std::unique_ptr<DayLayout>>();
    SceneBuilders out;
    out.prepare = [assetsDir, prepared](const BuildEntry& entry) -> SceneManager::PrepareStep {
        prepared->reset();
        if (!IsDayFile(entry.path)) return nullptr;
        *prepared = std::make_unique<DayLayout>(assetsDir, entry.path, ContentCatalogue(assetsDir));
        return [prepared] { return !*prepared || (*prepared)->Step(); };
    };
    out.build = [assetsDir, &registry, files, prepared](Scene& scene, const BuildEntry& entry) {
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
            auto doc = LoadSceneDocument(assetsDir, entry.path, ContentCatalogue(assetsDir), errors);
            if (doc && files == SceneFiles::Unchecked) ValidateScene(*doc, entry.path, ctx, errors);
            if (!errors.empty()) throw AssetLoadError(errors);
            BuildScene(*doc, ctx, scene);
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
