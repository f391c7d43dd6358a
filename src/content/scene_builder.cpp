/*
 * Turns JSON scene and prefab documents into live object trees in two passes over the same field
 * visitor. The first pass checks the document and gathers errors with JSON pointers; the second
 * writes values into components and assumes the first one found nothing wrong. References between
 * objects can point forward, so building queues them and resolves them once the tree stands. The
 * finished tree is then checked for what only live components can tell, and problems are thrown as
 * AssetLoadError. The builder functions at the end tie reading, checking, caching and building
 * together for the engine.
 */
#include "content/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "content/day_builder.h"
#include "content/json_file.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/layers.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// What a field visit needs besides the JSON: where errors go, whether to write, which paths exist.
struct VisitScope {
    // Left as an empty string while building, where errors are not expected and go to a sink.
    std::string file;
    AssetErrors& errors;
    // False while validating: fields are type-checked but the visited component keeps its values.
    // True while building. Validation sets docObjects and leaves deferred null; building does the
    // reverse.
    bool apply;
    const BuildContext& ctx;
    // Validation: path -> component type names on that object (from the document).
    const std::map<std::string, std::vector<std::string>>* docObjects = nullptr;
    // Building: references resolved once the whole tree exists.
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>>* deferred = nullptr;
};

// Accepts "#RRGGBB", "#RRGGBBAA" or an array of 3 or 4 numbers in 0..1, with alpha 1 when it is
// left out. For example "#FF8000" gives (255/255, 128/255, 0/255, 1), about (1, 0.502, 0, 1). On
// failure it returns false and leaves out untouched.
bool ParseColor(const json& j, glm::vec4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // The digits are checked first because std::stoi throws when it finds no digit and stops
        // quietly at the first bad one, so "#1G0000" would otherwise be read as 1 for red.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (const auto& v : j)
        if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 1.0) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

// Feeds one JSON object of fields to a component's VisitFields. Each overload takes its key,
// checks the JSON type, and writes only when the scope says apply. A missing key leaves the
// component's own default in place. Since the same overloads serve validation and building, the
// two passes cannot disagree on what a field accepts.
class JsonFields final : public FieldVisitor {
public:
    JsonFields(const json& fields, std::string pointer, VisitScope& scope) : m_fields(fields), m_ptr(std::move(pointer)), m_s(scope) {}

    void Field(const char* name, int& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number_integer()) return Bad(name, "must be an integer");
            // Unsigned values are compared as uint64_t because a large one would wrap when read as
            // int64_t: 18446744073709551615 would become -1 and pass. 3000000000 is refused here
            // since it exceeds 2147483647.
            if (j->is_number_unsigned() ? j->get<uint64_t>() > INT32_MAX : (j->get<int64_t>() < INT32_MIN || j->get<int64_t>() > INT32_MAX))
                return Bad(name, "is out of the 32-bit range");
            if (m_s.apply) v = static_cast<int>(j->get<int64_t>());
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Take(name)) {
            // The bound of 1e30 lies well below the largest float, about 3.4e38, so the narrowing
            // from double to float cannot overflow to infinity.
            if (!j->is_number() || !std::isfinite(j->get<double>()) || std::abs(j->get<double>()) > 1e30)
                return Bad(name, "must be a number (of sensible size)");
            if (m_s.apply) v = j->get<float>();
        }
    }
    void Field(const char* name, bool& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_boolean()) return Bad(name, "must be true or false");
            if (m_s.apply) v = j->get<bool>();
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_string()) return Bad(name, "must be a string");
            if (m_s.apply) v = j->get<std::string>();
        }
    }
    void Field(const char* name, glm::vec2& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array() || j->size() != 2 || !(*j)[0].is_number() || !(*j)[1].is_number())
                return Bad(name, "must be an array of 2 numbers");
            if (m_s.apply) v = {(*j)[0].get<float>(), (*j)[1].get<float>()};
        }
    }
    void Field(const char* name, glm::vec3& v) override {
        if (const json* j = Take(name)) {
            if (!jsonread::IsVec3(*j)) return Bad(name, "must be an array of 3 numbers");
            if (m_s.apply) v = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()};
        }
    }
    void Field(const char* name, glm::vec4& v) override {
        if (const json* j = Take(name)) {
            // Parsed into a local so that a bad colour leaves the field as it was, and so that
            // validation can run the same parse without writing.
            glm::vec4 c;
            if (!ParseColor(*j, c)) return Bad(name, "must be a colour: [r, g, b(, a)] in 0..1 or \"#RRGGBB(AA)\"");
            if (m_s.apply) v = c;
        }
    }
    void Field(const char* name, glm::quat& v) override {
        if (const json* j = Take(name)) {
            if (!jsonread::IsVec3(*j)) return Bad(name, "must be an array of 3 Euler angles in degrees");
            // The file holds degrees while glm's Euler constructor expects radians, so [0, 90, 0]
            // is passed on as roughly (0, 1.571, 0).
            if (m_s.apply) v = glm::quat(glm::radians(glm::vec3((*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>())));
        }
    }
    void Field(const char* name, std::vector<int>& v) override {
        List(name, v, "integers",
             [](const json& e) { return e.is_number_integer() && e.get<int64_t>() >= INT32_MIN && e.get<int64_t>() <= INT32_MAX; });
    }
    void Field(const char* name, std::vector<float>& v) override {
        List(name, v, "numbers", [](const json& e) { return e.is_number(); });
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        List(name, v, "strings", [](const json& e) { return e.is_string(); });
    }
    void Field(const char* name, PrefabRef& v) override {
        if (const json* j = Take(name)) {
            // An explicit null counts as a used key, but leaves the reference as the component
            // constructed it.
            if (j->is_null()) return;
            if (!j->is_string()) return Bad(name, "must be the name of a prefab, or null");
            const std::string prefab = j->get<std::string>();
            if (m_s.ctx.prefabExists && !m_s.ctx.prefabExists(prefab)) return Bad(name, "names no prefab: \"" + prefab + "\"");
            if (m_s.apply) v.name = prefab;
        }
    }
    void Field(const char* name, Ref<GameObject>& v) override {
        const json* j = Take(name);
        if (!j || j->is_null()) return;
        if (!j->is_string()) return Bad(name, "must be the path of an object, or null");
        const std::string path = j->get<std::string>();
        if (!CheckPath(name, path, nullptr)) return;
        // The target may not have been built yet, so only the path is copied and the lookup waits.
        // The lambda keeps a reference to the field itself, so the component must stay alive at
        // the same address until the queue has run.
        if (m_s.apply && m_s.deferred) m_s.deferred->push_back([&v, path](const auto& find) { v = Ref<GameObject>(find(path)); });
    }
    void Field(const char* name, std::vector<Ref<GameObject>>& v) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "must be an array of object paths");
        std::vector<std::string> paths;
        for (size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].is_string()) return Bad(name, "must be an array of object paths");
            const std::string path = (*j)[i].get<std::string>();
            // The index joins the field name so that the error points at the element, such as
            // "targets/2". The first bad element ends the check of this list.
            if (!CheckPath((std::string(name) + "/" + std::to_string(i)).c_str(), path, nullptr)) return;
            paths.push_back(path);
        }
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back([&v, paths](const auto& find) {
                // Cleared at resolve time so that the document's list replaces any default entries
                // instead of being added to them.
                v.clear();
                for (const auto& p : paths) v.push_back(Ref<GameObject>(find(p)));
            });
    }

    void Field(const char* name, OperationArguments& v) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "must be an array of constants: true/false, numbers and strings");
        // Collected on the side and moved in at the end, so a bad element never leaves the field
        // half filled.
        OperationArguments out;
        for (size_t i = 0; i < j->size(); ++i) {
            const json& e = (*j)[i];
            // The JSON type decides the kind of argument. Numbers are held as double together with
            // a flag for integers, so 2 and 2.0 remain distinguishable.
            if (e.is_boolean()) out.push_back(OperationArgument::Bool(e.get<bool>()));
            else if (e.is_number()) out.push_back(OperationArgument::Number(e.get<double>(), e.is_number_integer()));
            else if (e.is_string()) out.push_back(OperationArgument::String(e.get<std::string>()));
            else return Bad((std::string(name) + "/" + std::to_string(i)).c_str(), "must be true/false, a number or a string");
        }
        if (m_s.apply) v = std::move(out);
    }

    // Call this after the visit: it reports the keys that no Field call asked for, which catches
    // misspelt names. A key whose value was rejected counts as used, so it is not reported a
    // second time as unknown.
    void ReportUnused(const char* typeName) {
        if (!m_fields.is_object()) return;
        for (const auto& [key, value] : m_fields.items())
            if (!m_used.count(key)) m_s.errors.Add(m_s.file, m_ptr + "/" + PointerToken(key), std::string("unknown field of ") + typeName);
    }

protected:
    void EnumField(const char* name, int& v, NameOf nameOf) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_string()) return Bad(name, "must be a value name");
        const std::string text = j->get<std::string>();
        // There is no table from name to number, so the values 0 to 255 are tried against nameOf
        // until one matches. An enumeration with values outside that range could not be read here.
        for (int i = 0; i < 256; ++i) {
            const char* n = nameOf(i);
            // Name functions answer "Unknown" for numbers outside their enumeration.
            if (n && text == n && std::string_view(n) != "Unknown") {
                if (m_s.apply) v = i;
                return;
            }
        }
        Bad(name, "unknown value \"" + text + "\"");
    }

    void ComponentRef(const char* name, ComponentRefSlot& slot) override {
        const json* j = Take(name);
        if (!j || j->is_null()) return;
        if (!j->is_string()) return Bad(name, "must be the path of an object with a " + std::string(slot.typeName) + ", or null");
        const std::string path = j->get<std::string>();
        if (!CheckPath(name, path, &slot.isType)) return;
        // The slot's functions are copied into the lambda because the slot is only borrowed for
        // this call, while the lambda runs after the whole tree is built.
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back(
                [isType = slot.isType, assign = slot.assign, path](const auto& find) { assign(FirstMatching(find(path), isType)); });
    }
    void ComponentRefList(const char* name, ComponentListSlot& slot) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "must be an array of object paths");
        std::vector<std::string> paths;
        for (size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].is_string()) return Bad(name, "must be an array of object paths");
            paths.push_back((*j)[i].get<std::string>());
            if (!CheckPath((std::string(name) + "/" + std::to_string(i)).c_str(), paths.back(), &slot.isType)) return;
        }
        if (m_s.apply && m_s.deferred)
            m_s.deferred->push_back([isType = slot.isType, clear = slot.clear, append = slot.append, paths](const auto& find) {
                // As with object lists, the old content goes first. Order and duplicates of the
                // paths are kept, and a path that resolves to nothing appends null.
                clear();
                for (const auto& p : paths) append(FirstMatching(find(p), isType));
            });
    }
    void RecordList(const char* name, RecordsSlot& slot) override {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, "must be an array of records");
        // Sized once before the visits, even while validating, because visit(i) needs record i to
        // exist. Resizing later would move the records and break the field references that
        // deferred lambdas hold.
        slot.resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            const std::string ptr = m_ptr + "/" + name + "/" + std::to_string(i);
            if (!(*j)[i].is_object()) {
                m_s.errors.Add(m_s.file, ptr, "must be an object");
                continue;
            }
            // Each record gets its own visitor, so used keys are tracked per record and errors
            // carry its index. The scope is shared, so references inside records join the same
            // queue.
            JsonFields sub((*j)[i], ptr, m_s);
            slot.visit(i, sub);
            sub.ReportUnused(name);
        }
    }

private:
    // Picks the first component in attachment order that the predicate accepts. A null object or
    // one without a match gives null.
    static Component* FirstMatching(GameObject* o, const std::function<bool(Component*)>& isType) {
        if (!o) return nullptr;
        for (const auto& c : o->components())
            if (isType(c.get())) return c.get();
        return nullptr;
    }

    // Checks a reference against the document's own objects, since nothing is built during
    // validation. While building docObjects is null, so each path is accepted here and looked up
    // later. A null accepts means any object will do.
    bool CheckPath(const char* name, const std::string& path, const std::function<bool(Component*)>* accepts) {
        if (!m_s.docObjects) return true;
        auto it = m_s.docObjects->find(path);
        if (it == m_s.docObjects->end()) {
            Bad(name, "names no object: \"" + path + "\"");
            return false;
        }
        if (!accepts) return true;
        for (const std::string& type : it->second) {
            // The document gives only type names, so a temporary component of each type is created
            // to ask the predicate about it. Types unknown to the registry give null and are
            // passed over; ValidateObject reports those.
            auto probe = m_s.ctx.registry.Create(type);
            if (probe && (*accepts)(probe.get())) return true;
        }
        Bad(name, "object \"" + path + "\" has no component of the required type");
        return false;
    }

    // Shared by the plain lists. Elements are tested before conversion because get<T>() throws on
    // a wrong JSON type, and the field is replaced only after the whole array has passed.
    template <class T, class Pred>
    void List(const char* name, std::vector<T>& v, const char* what, Pred ok) {
        const json* j = Take(name);
        if (!j) return;
        if (!j->is_array()) return Bad(name, std::string("must be an array of ") + what);
        std::vector<T> out;
        for (const auto& e : *j) {
            if (!ok(e)) return Bad(name, std::string("must be an array of ") + what);
            out.push_back(e.get<T>());
        }
        if (m_s.apply) v = std::move(out);
    }
    // Null means the key is absent, which callers treat as "keep the default". A key that is
    // present is marked as used before its value is judged; ReportUnused relies on this.
    const json* Take(const char* name) {
        if (!m_fields.is_object()) return nullptr;
        auto it = m_fields.find(name);
        if (it == m_fields.end()) return nullptr;
        m_used.insert(name);
        return &*it;
    }
    void Bad(const char* name, const std::string& what) { m_s.errors.Add(m_s.file, m_ptr + "/" + name, what); }

    // Both this and the scope are references, so the visitor must not outlive the document or the
    // scope. It is meant to live on the stack for one visit.
    const json& m_fields;
    std::string m_ptr;
    VisitScope& m_s;
    std::set<std::string> m_used;
};

// Lists the objects of a tree by path with their component types, so that references can be
// checked before anything exists. Under root "Screens" a child becomes "Screens/WinScreen". A
// prefab starts at ".", which is dropped from the paths below it, giving "Lid" and then
// "Lid/LidBody".
void CollectObjects(const json& o, const std::string& path, std::map<std::string, std::vector<std::string>>& out) {
    if (!o.is_object()) return;
    // Creates the entry even for an object without components, so that it can still be the target
    // of a plain object reference.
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

// Must match the keys that ValidateObject checks and BuildObject reads. A key supported there but
// absent here is refused as unknown.
const std::set<std::string> kObjectKeys = {"name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"};

// Deeper trees than this are refused: no scene needs them, and the walks below recurse.
constexpr int kMaxDepth = 48;

// Counts levels, an object without children being 1, and stops descending when the limit runs out
// so that its own recursion is bounded. Callers pass kMaxDepth + 1: a chain of 48 gives 48 and
// passes, one of 49 gives 49 and is refused, and one of 1000 stops at 50.
int Depth(const json& o, int limit) {
    if (limit <= 0) return 1;
    int deepest = 0;
    if (o.is_object() && o.contains("children") && o["children"].is_array())
        for (const auto& c : o["children"]) deepest = std::max(deepest, Depth(c, limit - 1));
    return deepest + 1;
}

// Reports problems and carries on where it can, so that one run shows many of them. It must
// establish everything BuildObject takes for granted: names, types, array shapes, known layers and
// known component types.
void ValidateObject(const json& o, const std::string& op, VisitScope& s) {
    AssetErrors& errors = s.errors;
    const std::string& file = s.file;
    if (!o.is_object()) {
        errors.Add(file, op, "must be an object");
        return;
    }
    for (const auto& [key, value] : o.items())
        if (!kObjectKeys.count(key)) errors.Add(file, op + "/" + PointerToken(key), "unknown key of an object");
    // Paths join names with '/', and "." stands for a prefab's root, so a name using either could
    // not be addressed. An empty name would leave an empty path segment.
    if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty() ||
        o["name"].get<std::string>().find('/') != std::string::npos || o["name"].get<std::string>() == ".")
        errors.Add(file, op + "/name", "missing, or not a non-empty name without '/'");
    if (o.contains("active") && !o["active"].is_boolean()) errors.Add(file, op + "/active", "must be true or false");
    if (o.contains("tag") && (!o["tag"].is_string() || !Layers::TagExists(o["tag"].get<std::string>())))
        errors.Add(file, op + "/tag", "must be a tag of the project settings");
    if (o.contains("layer") && (!o["layer"].is_string() || Layers::NameToLayer(o["layer"].get<std::string>()) < 0))
        errors.Add(file, op + "/layer", "must be a layer name of the project settings");
    for (const char* key : {"position", "rotation", "scale"})
        if (o.contains(key) && !jsonread::IsVec3(o[key])) errors.Add(file, op + "/" + key, "must be an array of 3 numbers");
    if (o.contains("components")) {
        const json& comps = o["components"];
        if (!comps.is_array()) {
            errors.Add(file, op + "/components", "must be an array");
        } else {
            for (size_t c = 0; c < comps.size(); ++c) {
                const std::string cp = op + "/components/" + std::to_string(c);
                const json& comp = comps[c];
                if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string()) {
                    errors.Add(file, cp, "must be an object with a \"type\"");
                    continue;
                }
                for (const auto& [key, value] : comp.items())
                    if (key != "type" && key != "fields" && key != "enabled")
                        errors.Add(file, cp + "/" + PointerToken(key), "unknown key of a component");
                const std::string type = comp["type"].get<std::string>();
                // A temporary component supplies the list of fields: its VisitFields asks for each
                // one, and the visitor checks the JSON without applying it. A field added to
                // VisitFields is thereby both validated and built with no change here.
                auto probe = s.ctx.registry.Create(type);
                if (!probe) {
                    errors.Add(file, cp + "/type", "unknown component type \"" + type + "\"");
                    continue;
                }
                if (comp.contains("enabled") && !comp["enabled"].is_boolean()) errors.Add(file, cp + "/enabled", "must be true or false");
                if (comp.contains("fields")) {
                    if (!comp["fields"].is_object()) {
                        errors.Add(file, cp + "/fields", "must be an object");
                        continue;
                    }
                    JsonFields v(comp["fields"], cp + "/fields", s);
                    probe->VisitFields(v);
                    v.ReportUnused(probe->TypeName());
                }
            }
        }
    }
    if (o.contains("children")) {
        const json& children = o["children"];
        if (!children.is_array()) {
            errors.Add(file, op + "/children", "must be an array of objects");
            return;
        }
        std::set<std::string> names;
        for (size_t i = 0; i < children.size(); ++i) {
            ValidateObject(children[i], op + "/children/" + std::to_string(i), s);
            // Tests for duplicates only when the name is a string; insert returns false in second
            // when the name was already there. The check is per parent, so the same name may
            // appear under different parents.
            if (children[i].is_object() && children[i].contains("name") && children[i]["name"].is_string() &&
                !names.insert(children[i]["name"].get<std::string>()).second)
                errors.Add(file, op + "/children/" + std::to_string(i) + "/name", "two children share this name; paths would be ambiguous");
        }
    }
}

// The key must be tested first because operator[] on a const json does not tolerate a missing key.
// The value is then read as three numbers without checks, which relies on validation.
glm::vec3 Vec3(const json& o, const char* key, glm::vec3 fallback) {
    if (!o.contains(key)) return fallback;
    const json& v = o[key];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Fills an existing object and then creates its children, parents first. Keys are read without
// checks, so the document must have been validated. BuildPrefab passes setActive false for its
// root, which has to stay off until references are set; children still take their own flag.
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
                // The pointer is empty because errors are not expected in this pass. Fields are
                // set before AddComponent, so a component that wakes on being attached already has
                // its plain values.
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
    // With components A, B, A, the second A has k = 1; the scan below skips entry 0, where n is 0,
    // and stops at index 2.
    std::map<std::string, int> seen;  // the k-th component of a type on the object is the k-th of its entries
    for (const auto& c : go.components()) {
        std::vector<ContentProblem> problems;
        c->CheckContent(problems);
        const int k = seen[c->TypeName()]++;
        if (problems.empty()) continue;
        // If no entry of the document matches the component, the problem is reported at the object
        // itself.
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
    if (!doc.is_object()) {
        errors.Add(file, "", "a scene must be an object with \"name\" and \"objects\"");
        return;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "name" && key != "objects") errors.Add(file, "/" + PointerToken(key), "unknown key of a scene");
    if (!doc.contains("name") || !doc["name"].is_string()) errors.Add(file, "/name", "missing or not a string");
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        errors.Add(file, "/objects", "missing or not an array of objects");
        return;
    }
    // Depth is tested for all roots before the other walks start, because CollectObjects and
    // ValidateObject recurse without a limit of their own.
    for (size_t i = 0; i < doc["objects"].size(); ++i)
        if (Depth(doc["objects"][i], kMaxDepth + 1) > kMaxDepth) {
            errors.Add(file, "/objects/" + std::to_string(i), "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
    // All roots are collected before any is validated, so that a field in the first root may refer
    // to an object in the last.
    std::map<std::string, std::vector<std::string>> objects;
    for (const auto& o : doc["objects"])
        if (o.is_object() && o.contains("name") && o["name"].is_string()) CollectObjects(o, o["name"].get<std::string>(), objects);
    VisitScope s{file, errors, false, ctx, &objects, nullptr};
    std::set<std::string> names;
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        const json& o = doc["objects"][i];
        ValidateObject(o, "/objects/" + std::to_string(i), s);
        if (o.is_object() && o.contains("name") && o["name"].is_string() && !names.insert(o["name"].get<std::string>()).second)
            errors.Add(file, "/objects/" + std::to_string(i) + "/name", "two roots share this name; paths would be ambiguous");
    }
}

void ValidatePrefab(const json& doc, const std::string& file, const BuildContext& ctx, AssetErrors& errors) {
    if (Depth(doc, kMaxDepth + 1) > kMaxDepth) {
        errors.Add(file, "", "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
        return;
    }
    std::map<std::string, std::vector<std::string>> objects;
    // The prefab's root is registered as ".", matching the lookup in BuildPrefab, so its own name
    // is not part of any path.
    CollectObjects(doc, ".", objects);
    VisitScope s{file, errors, false, ctx, &objects, nullptr};
    ValidateObject(doc, "", s);
}

// Runs in three steps whose order matters: create all objects, resolve the queued references, then
// check the result. CheckContent would see unset references if it ran before the queue.
void BuildScene(const json& doc, const BuildContext& ctx, Scene& scene) {
    AssetErrors sink;  // validated already; nothing lands here
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>> deferred;
    VisitScope s{"", sink, true, ctx, nullptr, &deferred};
    for (const json& o : doc["objects"]) BuildObject(o, scene.CreateRoot(o["name"].get<std::string>()), s);
    const auto find = [&scene](const std::string& path) { return scene.Find(path); };
    for (const auto& resolve : deferred) resolve(find);
    // Problems from all roots are gathered before throwing, so that one failed load shows them
    // together. They carry the scene's name, as the file path is not known here.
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
    std::vector<std::function<void(const std::function<GameObject*(const std::string&)>&)>> deferred;
    VisitScope s{"", sink, true, ctx, nullptr, &deferred};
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
    // Must come before BuildObject, which attaches components and children to this root.
    root.SetActive(false);
    BuildObject(doc, root, s, false);
    // Set after BuildObject, so the caller's position and rotation replace those in the document.
    // The document's scale stays.
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    // Paths are relative to this instance, so two copies of one prefab each refer to their own
    // children.
    const auto find = [&root](const std::string& path) { return path == "." ? &root : root.Find(path); };
    for (const auto& resolve : deferred) resolve(find);
    AssetErrors built;
    CheckBuiltObject(root, doc, "", root.name, built);
    if (!built.empty()) {
        // The object already hangs in the scene or under the parent, so it is handed back to the
        // engine before the error leaves. It has been inactive all along.
        Engine::Get().Destroy(root);
        throw AssetLoadError(std::move(built));
    }
    // Last step, now that the references are set and checked. A prefab whose document says
    // "active": false is returned still switched off.
    root.SetActive(doc.value("active", true));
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

// The returned function keeps its own copy of the folder but only a reference to the registry,
// which must outlive it.
SceneManager::Builder MakeSceneBuilder(fs::path assetsDir, const ComponentRegistry& registry, SceneFiles files) {
    return [assetsDir = std::move(assetsDir), &registry, files](Scene& scene, const BuildEntry& entry) {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        AssetErrors errors;
        auto doc = LoadSceneDocument(assetsDir, entry.path, ContentCatalogue(assetsDir), errors);
        if (doc && files == SceneFiles::Unchecked) ValidateScene(*doc, entry.path, ctx, errors);
        // Thrown before BuildScene runs, so errors in reading or validation leave the scene
        // untouched.
        if (!errors.empty()) throw AssetLoadError(std::move(errors));
        BuildScene(*doc, ctx, scene);
    };
}

Prefabs::Builder MakePrefabBuilder(fs::path assetsDir, const ComponentRegistry& registry) {
    // Held by shared_ptr because std::function may be copied; the copies then share one cache.
    // Documents stay for the life of the builder, so later edits to a prefab file are not picked
    // up.
    auto cache = std::make_shared<std::map<std::string, json>>();
    return [assetsDir = std::move(assetsDir), &registry, cache](const PrefabRef& ref, const glm::vec3& pos, const glm::quat& rot,
                                                                GameObject* parent) -> GameObject* {
        const BuildContext ctx{registry, [assetsDir](const std::string& n) { return PrefabFileExists(assetsDir, n); }};
        // Looks in the cache first, then in the food catalogue, then on disk. A std::map keeps its
        // entries in place on insertion, so this document stays valid if a waking component
        // creates another prefab during the build.
        auto it = cache->find(ref.name);
        if (it == cache->end()) {
            // Food templates come from the catalogue rather than from files.
            if (auto food = FoodPrefabDocument(ref.name, ContentCatalogue(assetsDir)))
                it = cache->emplace(ref.name, std::move(*food)).first;
        }
        if (it == cache->end()) {
            // An unknown name is logged and gives null, whereas a file that exists but is broken
            // throws. Callers have to handle both.
            if (!PrefabFileExists(assetsDir, ref.name)) {
                Log::Error("Unknown prefab \"" + ref.name + "\"");
                return nullptr;
            }
            AssetErrors errors;
            auto doc = ReadJsonFile(assetsDir, PrefabFile(ref.name), errors);
            if (doc) ValidatePrefab(*doc, PrefabFile(ref.name), ctx, errors);
            if (!errors.empty()) throw AssetLoadError(std::move(errors));
            // Cached only after it has passed, so a broken file is read and reported again on the
            // next request.
            it = cache->emplace(ref.name, std::move(*doc)).first;
        }
        Engine& engine = Engine::Get();
        // A new object goes where its parent lives. Without a parent it joins the active scene, or
        // the persistent one when no scene is active.
        Scene* scene = parent ? parent->scene() : engine.scenes().activeScene();
        if (!scene) scene = &engine.scenes().persistentScene();
        return &BuildPrefab(it->second, ctx, *scene, parent, pos, rot);
    };
}
