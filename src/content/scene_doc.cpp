#include "content/scene_doc.h"

#include <algorithm>
#include <cstdint>

namespace scene_doc {

using nlohmann::json;

Value::Value(std::initializer_list<Value> items) {
    const bool record = std::all_of(items.begin(), items.end(),
                                    [](const Value& v) { return v.is_array() && v.list().size() == 2 && v.list()[0].is_string(); });
    if (record && items.size() > 0) {
        Record r;
        r.reserve(items.size());
        for (const Value& v : items) r.emplace_back(v.list()[0].string(), v.list()[1]);
        m_v = std::move(r);
    } else {
        m_v = List(items);
    }
}

Value Value::Array(std::initializer_list<Value> items) { return Value(List(items)); }
Value Value::Array(List items) { return Value(std::move(items)); }

Value& Value::operator[](std::string_view key) {
    if (is_null()) m_v = Record{};
    Record& r = record();
    for (auto& [k, v] : r)
        if (k == key) return v;
    return r.emplace_back(std::string(key), Value()).second;
}

const Value* Value::Find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : record())
        if (k == key) return &v;
    return nullptr;
}

void Value::push_back(Value v) {
    if (is_null()) m_v = List{};
    list().push_back(std::move(v));
}

size_t Value::size() const {
    if (is_array()) return list().size();
    if (is_object()) return record().size();
    return is_null() ? 0 : 1;
}

json Value::ToJson() const {
    if (is_boolean()) return boolean();
    if (is_integer()) return integer();
    if (is_number()) return number();
    if (is_string()) return string();
    if (is_array()) {
        json out = json::array();
        for (const Value& v : list()) out.push_back(v.ToJson());
        return out;
    }
    if (is_object()) {
        json out = json::object();
        for (const auto& [k, v] : record()) out[k] = v.ToJson();
        return out;
    }
    return nullptr;
}

Value Value::FromJson(const json& j) {
    if (j.is_boolean()) return j.get<bool>();
    // Whole numbers beyond the signed range stay numbers rather than wrapping.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return j.get<double>();
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        List out;
        for (const json& e : j) out.push_back(FromJson(e));
        return Value(std::move(out));
    }
    if (j.is_object()) {
        Record out;
        for (const auto& [k, v] : j.items()) out.emplace_back(k, FromJson(v));
        return Value(std::move(out));
    }
    return {};
}

ComponentNode* Node::Component(std::string_view type) {
    for (ComponentNode& c : components)
        if (c.type == type) return &c;
    return nullptr;
}

const ComponentNode* Node::Component(std::string_view type) const {
    for (const ComponentNode& c : components)
        if (c.type == type) return &c;
    return nullptr;
}

namespace {
json V3Json(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
}  // namespace

json ToJson(const Node& node) {
    json o = {{"name", node.name}};
    if (!node.active) o["active"] = false;
    if (!node.tag.empty()) o["tag"] = node.tag;
    if (!node.layer.empty()) o["layer"] = node.layer;
    if (node.position != glm::vec3(0.0f)) o["position"] = V3Json(node.position);
    if (node.rotation != glm::vec3(0.0f)) o["rotation"] = V3Json(node.rotation);
    if (node.scale != glm::vec3(1.0f)) o["scale"] = V3Json(node.scale);
    if (!node.components.empty()) {
        json& comps = o["components"] = json::array();
        for (const ComponentNode& c : node.components) {
            json cj = {{"type", c.type}};
            if (!c.fields.empty()) cj["fields"] = c.fields.ToJson();
            if (!c.enabled) cj["enabled"] = false;
            comps.push_back(std::move(cj));
        }
    }
    if (!node.children.empty()) {
        json& children = o["children"] = json::array();
        for (const Node& c : node.children) children.push_back(ToJson(c));
    }
    return o;
}

json ToJson(const SceneNodes& scene) {
    json doc = {{"name", scene.name}, {"objects", json::array()}};
    for (const Node& o : scene.objects) doc["objects"].push_back(ToJson(o));
    return doc;
}

}  // namespace scene_doc
