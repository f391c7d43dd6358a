#pragma once
// Small builders of scene-document pieces (objects, components, meshes, feedbacks, widgets), for
// the content code that writes scene documents from the compact files a designer edits.
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace scene_doc {

using nlohmann::json;

inline json V3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
// A colour exactly as held: [r, g, b, a].
inline json Colour(glm::vec4 c) { return json::array({c.r, c.g, c.b, c.a}); }

inline json Obj(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
    json o = {{"name", name}};
    if (position != glm::vec3(0.0f)) o["position"] = V3(position);
    return o;
}

inline json& Children(json& o) {
    if (!o.contains("children")) o["children"] = json::array();
    return o["children"];
}

inline json& AddChild(json& parent, json child) {
    Children(parent).push_back(std::move(child));
    return Children(parent).back();
}

inline void AddComponent(json& o, const std::string& type, json fields = json::object(), bool enabled = true) {
    json c = {{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    if (!enabled) c["enabled"] = false;
    if (!o.contains("components")) o["components"] = json::array();
    o["components"].push_back(std::move(c));
}

inline json Mesh(const std::string& kind, const json& colour, json extra = json::object()) {
    json f = {{"mesh", kind}, {"color", colour}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return f;
}

// A visible block: mesh + optional solid collider.
inline json Block(const std::string& name, glm::vec3 pos, glm::vec3 size, const json& colour, const char* mesh = "RoundedBox") {
    json o = Obj(name, pos);
    o["scale"] = V3(size);
    AddComponent(o, "MeshRenderer", Mesh(mesh, colour, {{"cornerRadius", 0.2}}));
    return o;
}

inline json BoxColliderFields(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f), bool trigger = false) {
    json f = {{"size", V3(size)}};
    if (center != glm::vec3(0.0f)) f["center"] = V3(center);
    if (trigger) f["isTrigger"] = true;
    return f;
}

inline json Feedback(const std::string& name, json steps) {
    json o = Obj(name);
    AddComponent(o, "FeedbackPlayer", std::move(steps));
    return o;
}

inline json Sound(const std::string& clip, float volume = 1.0f, float minPitch = 1.0f, float maxPitch = 1.0f) {
    return {{"clip", clip}, {"volume", volume}, {"minPitch", minPitch}, {"maxPitch", maxPitch}};
}

// A rect anchored at a point of the screen (anchor in 0..1), in reference pixels.
inline json Rect(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {{"anchorMin", {anchor.x, anchor.y}},
            {"anchorMax", {anchor.x, anchor.y}},
            {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {position.x, position.y}},
            {"sizeDelta", {size.x, size.y}}};
}

inline json Label(const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, const std::string& text, int fontSize,
                  const std::string& colour, bool active = true) {
    json o = Obj(name);
    if (!active) o["active"] = false;
    AddComponent(o, "RectTransform", Rect(anchor, pos, size));
    AddComponent(o, "TextLabel", {{"text", text}, {"fontSize", fontSize}, {"color", colour}, {"alignment", "Center"}});
    return o;
}

}  // namespace scene_doc
