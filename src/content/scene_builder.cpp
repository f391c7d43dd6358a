#include "content/scene_builder.h"

#include <set>

#include <glm/gtc/quaternion.hpp>

#include "content/json_file.h"
#include "platform/fields.h"
#include "platform/layers.h"

using nlohmann::json;

namespace {

// Sets (or only checks) component fields from a "fields" object, remembering which keys it used.
class JsonFields final : public FieldVisitor {
public:
    struct PendingRef {
        Ref<GameObject>* target;
        std::string path;
    };

    JsonFields(const json& fields, std::string file, std::string pointer, AssetErrors& errors, bool apply,
               const std::set<std::string>* knownPaths, std::vector<PendingRef>* refs)
        : m_fields(fields), m_file(std::move(file)), m_ptr(std::move(pointer)), m_errors(errors), m_apply(apply),
          m_knownPaths(knownPaths), m_refs(refs) {}

    void Field(const char* name, int& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number_integer()) return Bad(name, "must be an integer");
            const auto x = j->get<int64_t>();
            if (x < INT32_MIN || x > INT32_MAX) return Bad(name, "is out of the 32-bit range");
            if (m_apply) v = static_cast<int>(x);
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_number()) return Bad(name, "must be a number");
            if (m_apply) v = j->get<float>();
        }
    }
    void Field(const char* name, bool& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_boolean()) return Bad(name, "must be true or false");
            if (m_apply) v = j->get<bool>();
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_string()) return Bad(name, "must be a string");
            if (m_apply) v = j->get<std::string>();
        }
    }
    void Field(const char* name, glm::vec3& v) override {
        if (const json* j = Take(name)) {
            if (!jsonread::IsVec3(*j)) return Bad(name, "must be an array of 3 numbers");
            if (m_apply) v = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()};
        }
    }
    void Field(const char* name, glm::quat& v) override {
        if (const json* j = Take(name)) {
            if (!jsonread::IsVec3(*j)) return Bad(name, "must be an array of 3 Euler angles in degrees");
            if (m_apply) v = glm::quat(glm::radians(glm::vec3((*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>())));
        }
    }
    void Field(const char* name, std::vector<int>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Bad(name, "must be an array of integers");
            std::vector<int> out;
            for (const auto& e : *j) {
                if (!e.is_number_integer()) return Bad(name, "must be an array of integers");
                out.push_back(e.get<int>());
            }
            if (m_apply) v = std::move(out);
        }
    }
    void Field(const char* name, std::vector<std::string>& v) override {
        if (const json* j = Take(name)) {
            if (!j->is_array()) return Bad(name, "must be an array of strings");
            std::vector<std::string> out;
            for (const auto& e : *j) {
                if (!e.is_string()) return Bad(name, "must be an array of strings");
                out.push_back(e.get<std::string>());
            }
            if (m_apply) v = std::move(out);
        }
    }
    void Field(const char* name, Ref<GameObject>& v) override {
        if (const json* j = Take(name)) {
            if (j->is_null()) return;
            if (!j->is_string()) return Bad(name, "must be the path of an object in this scene, or null");
            const std::string path = j->get<std::string>();
            if (m_knownPaths && !m_knownPaths->count(path)) return Bad(name, "names no object of this scene: \"" + path + "\"");
            if (m_apply && m_refs) m_refs->push_back({&v, path});
        }
    }

    void ReportUnused(const char* typeName) {
        if (!m_fields.is_object()) return;
        for (const auto& [key, value] : m_fields.items())
            if (!m_used.count(key)) m_errors.Add(m_file, m_ptr + "/" + key, std::string("unknown field of ") + typeName);
    }

protected:
    void EnumField(const char* name, int& v, NameOf nameOf) override {
        const json* j = Take(name);
        if (!j) return;
        if (j->is_string()) {
            const std::string text = j->get<std::string>();
            for (int i = 0; i < 64; ++i) {
                const char* n = nameOf(i);
                if (n && text == n) { if (m_apply) v = i; return; }
            }
            return Bad(name, "unknown value \"" + text + "\"");
        }
        if (!j->is_number_integer()) return Bad(name, "must be a value name");
        if (m_apply) v = j->get<int>();
    }

private:
    const json* Take(const char* name) {
        if (!m_fields.is_object()) return nullptr;
        auto it = m_fields.find(name);
        if (it == m_fields.end()) return nullptr;
        m_used.insert(name);
        return &*it;
    }
    void Bad(const char* name, const std::string& what) { m_errors.Add(m_file, m_ptr + "/" + name, what); }

    const json& m_fields;
    std::string m_file, m_ptr;
    AssetErrors& m_errors;
    bool m_apply;
    const std::set<std::string>* m_knownPaths;
    std::vector<PendingRef>* m_refs;
    std::set<std::string> m_used;
};

void CollectPaths(const json& objects, const std::string& prefix, std::set<std::string>& out) {
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) continue;
        const std::string path = prefix.empty() ? o["name"].get<std::string>() : prefix + "/" + o["name"].get<std::string>();
        out.insert(path);
        if (o.contains("children")) CollectPaths(o["children"], path, out);
    }
}

const std::set<std::string> kObjectKeys = {"name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"};

void ValidateObjects(const json& objects, const std::string& file, const std::string& ptr, const ComponentRegistry& registry,
                     const std::set<std::string>& paths, AssetErrors& errors) {
    if (!objects.is_array()) {
        errors.Add(file, ptr, "must be an array of objects");
        return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string op = ptr + "/" + std::to_string(i);
        const json& o = objects[i];
        if (!o.is_object()) { errors.Add(file, op, "must be an object"); continue; }
        for (const auto& [key, value] : o.items())
            if (!kObjectKeys.count(key)) errors.Add(file, op + "/" + key, "unknown key of an object");
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty() ||
            o["name"].get<std::string>().find('/') != std::string::npos)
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
                        if (key != "type" && key != "fields" && key != "enabled") errors.Add(file, cp + "/" + key, "unknown key of a component");
                    const std::string type = comp["type"].get<std::string>();
                    auto probe = registry.Create(type);
                    if (!probe) { errors.Add(file, cp + "/type", "unknown component type \"" + type + "\""); continue; }
                    if (comp.contains("enabled") && !comp["enabled"].is_boolean()) errors.Add(file, cp + "/enabled", "must be true or false");
                    if (comp.contains("fields")) {
                        if (!comp["fields"].is_object()) { errors.Add(file, cp + "/fields", "must be an object"); continue; }
                        JsonFields v(comp["fields"], file, cp + "/fields", errors, false, &paths, nullptr);
                        probe->VisitFields(v);
                        v.ReportUnused(probe->TypeName());
                    }
                }
            }
        }
        if (o.contains("children")) ValidateObjects(o["children"], file, op + "/children", registry, paths, errors);
    }
}

glm::vec3 Vec3(const json& o, const char* key, glm::vec3 fallback) {
    if (!o.contains(key)) return fallback;
    const json& v = o[key];
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

void BuildObject(const json& o, GameObject& go, const ComponentRegistry& registry, const std::string& file,
                 std::vector<JsonFields::PendingRef>& refs, AssetErrors& sink) {
    go.SetActive(o.value("active", true));
    if (o.contains("tag")) go.tag = o["tag"].get<std::string>();
    if (o.contains("layer")) go.SetLayer(Layers::NameToLayer(o["layer"].get<std::string>()));
    go.transform().localPosition = Vec3(o, "position", glm::vec3(0.0f));
    go.transform().localRotation = glm::quat(glm::radians(Vec3(o, "rotation", glm::vec3(0.0f))));
    go.transform().localScale = Vec3(o, "scale", glm::vec3(1.0f));
    if (o.contains("components"))
        for (const json& comp : o["components"]) {
            auto c = registry.Create(comp["type"].get<std::string>());
            if (comp.contains("fields")) {
                JsonFields v(comp["fields"], file, "", sink, true, nullptr, &refs);
                c->VisitFields(v);
            }
            Component& attached = go.AddComponent(std::move(c));
            if (comp.contains("enabled")) attached.SetEnabled(comp["enabled"].get<bool>());
        }
    if (o.contains("children"))
        for (const json& child : o["children"]) BuildObject(child, go.CreateChild(child["name"].get<std::string>()), registry, file, refs, sink);
}

}  // namespace

void ValidateScene(const json& doc, const std::string& file, const ComponentRegistry& registry, AssetErrors& errors) {
    if (!doc.is_object()) {
        errors.Add(file, "", "a scene must be an object with \"name\" and \"objects\"");
        return;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "name" && key != "objects") errors.Add(file, "/" + key, "unknown key of a scene");
    if (!doc.contains("name") || !doc["name"].is_string()) errors.Add(file, "/name", "missing or not a string");
    if (!doc.contains("objects")) {
        errors.Add(file, "/objects", "missing");
        return;
    }
    std::set<std::string> paths;
    CollectPaths(doc["objects"], "", paths);
    ValidateObjects(doc["objects"], file, "/objects", registry, paths, errors);
}

void BuildScene(const json& doc, const std::string& file, const ComponentRegistry& registry, Scene& scene) {
    std::vector<JsonFields::PendingRef> refs;
    AssetErrors sink;  // already validated; nothing should land here
    for (const json& o : doc["objects"]) BuildObject(o, scene.CreateRoot(o["name"].get<std::string>()), registry, file, refs, sink);
    for (const auto& r : refs) *r.target = Ref<GameObject>(scene.Find(r.path));
}

SceneManager::Builder MakeSceneBuilder(std::filesystem::path assetsDir, const ComponentRegistry& registry) {
    return [assetsDir = std::move(assetsDir), &registry](Scene& scene, const BuildEntry& entry) {
        AssetErrors errors;
        auto doc = ReadJsonFile(assetsDir, entry.path, errors);
        if (doc) ValidateScene(*doc, entry.path, registry, errors);
        if (!errors.empty()) throw AssetLoadError(std::move(errors));
        BuildScene(*doc, entry.path, registry, scene);
    };
}
