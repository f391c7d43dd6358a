#pragma once
// The objects the game makes from the compact files a designer edits (a day, its boxes, shelves,
// popups and showcase), as typed object trees that the scene builder turns straight into game
// objects. A `Node` is an object (name, flags, pose, components, children); a component's fields are
// a `Value` record, the same names and shapes a scene file uses, set through the component's own
// field visit. `ToJson` writes a tree as a scene-file object, for the validator and for tests.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace scene_doc {

// A field's value: nothing, true/false, a whole number, a number, a string, a list or a record of
// named values (kept in the order written).
class Value {
public:
    using List = std::vector<Value>;
    using Record = std::vector<std::pair<std::string, Value>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(static_cast<int64_t>(i)) {}
    Value(int64_t i) : m_v(i) {}
    Value(size_t i) : m_v(static_cast<int64_t>(i)) {}
    Value(float f) : m_v(static_cast<double>(f)) {}
    Value(double d) : m_v(d) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(const nlohmann::json& j) : Value(FromJson(j)) {}
    // Braces read as JSON's do: pairs that start with a string make a record, anything else a list.
    Value(std::initializer_list<Value> items);

    static Value Array(std::initializer_list<Value> items = {});
    static Value Array(List items);
    static Value Object() { return Value(Record{}); }

    bool is_null() const { return std::holds_alternative<std::monostate>(m_v); }
    bool is_boolean() const { return std::holds_alternative<bool>(m_v); }
    bool is_integer() const { return std::holds_alternative<int64_t>(m_v); }
    bool is_number() const { return is_integer() || std::holds_alternative<double>(m_v); }
    bool is_string() const { return std::holds_alternative<std::string>(m_v); }
    bool is_array() const { return std::holds_alternative<List>(m_v); }
    bool is_object() const { return std::holds_alternative<Record>(m_v); }

    bool boolean() const { return std::get<bool>(m_v); }
    int64_t integer() const { return std::get<int64_t>(m_v); }
    double number() const { return is_integer() ? static_cast<double>(integer()) : std::get<double>(m_v); }
    const std::string& string() const { return std::get<std::string>(m_v); }
    const List& list() const { return std::get<List>(m_v); }
    List& list() { return std::get<List>(m_v); }
    const Record& record() const { return std::get<Record>(m_v); }
    Record& record() { return std::get<Record>(m_v); }

    // A record's member, added (null) when missing; a null value becomes a record first.
    Value& operator[](std::string_view key);
    // A record's member, or null when there is none.
    const Value* Find(std::string_view key) const;
    // A list's element.
    Value& operator[](size_t i) { return list()[i]; }
    const Value& operator[](size_t i) const { return list()[i]; }
    // Appends to a list; a null value becomes a list first.
    void push_back(Value v);
    size_t size() const;
    bool empty() const { return size() == 0; }

    nlohmann::json ToJson() const;
    // A value as a file wrote it (a colour as written, say).
    static Value FromJson(const nlohmann::json& j);

private:
    explicit Value(List l) : m_v(std::move(l)) {}
    explicit Value(Record r) : m_v(std::move(r)) {}
    std::variant<std::monostate, bool, int64_t, double, std::string, List, Record> m_v;
};

struct ComponentNode {
    std::string type;
    Value fields = Value::Object();
    bool enabled = true;
};

// One object: unset tag and layer keep the defaults, pose is local.
struct Node {
    std::string name;
    bool active = true;
    std::string tag, layer;
    glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};  // rotation: Euler angles in degrees
    std::vector<ComponentNode> components;
    std::vector<Node> children;

    // The first component of `type`, or null.
    ComponentNode* Component(std::string_view type);
    const ComponentNode* Component(std::string_view type) const;
    bool Has(std::string_view type) const { return Component(type) != nullptr; }
};

// A scene of objects made in code: its name and its roots, in order.
struct SceneNodes {
    std::string name;
    std::vector<Node> objects;
};

nlohmann::json ToJson(const Node& node);
nlohmann::json ToJson(const SceneNodes& scene);

// A tree as bytes, so that a later launch can take it up again instead of reading its file (and
// what is added to it). `key` names what it was made from (the assets' stamp, which also names the
// build, and the file): Restore gives nothing unless the key is the same and the bytes are whole
// and sound. The bytes are this machine's and this build's, not a file format.
std::string SaveTree(const SceneNodes& scene, std::string_view key);
std::optional<SceneNodes> RestoreTree(std::string_view bytes, std::string_view key);

// --- small builders -----------------------------------------------------------------------------

inline Value V3(glm::vec3 v) { return Value::Array({v.x, v.y, v.z}); }
// A colour exactly as held: [r, g, b, a].
inline Value Colour(glm::vec4 c) { return Value::Array({c.r, c.g, c.b, c.a}); }

inline Node Obj(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
    Node o;
    o.name = name;
    o.position = position;
    return o;
}

inline Node& AddChild(Node& parent, Node child) {
    parent.children.push_back(std::move(child));
    return parent.children.back();
}

inline ComponentNode& AddComponent(Node& o, const std::string& type, Value fields = Value::Object(), bool enabled = true) {
    if (fields.is_null()) fields = Value::Object();
    o.components.push_back({type, std::move(fields), enabled});
    return o.components.back();
}

inline Value Mesh(const std::string& kind, const Value& colour, Value extra = Value::Object()) {
    Value f = {{"mesh", kind}, {"color", colour}};
    for (auto& [k, v] : extra.record()) f[k] = std::move(v);
    return f;
}

// A visible block: mesh + optional solid collider.
inline Node Block(const std::string& name, glm::vec3 pos, glm::vec3 size, const Value& colour, const char* mesh = "RoundedBox") {
    Node o = Obj(name, pos);
    o.scale = size;
    AddComponent(o, "MeshRenderer", Mesh(mesh, colour, {{"cornerRadius", 0.2}}));
    return o;
}

inline Value BoxColliderFields(glm::vec3 size, glm::vec3 center = glm::vec3(0.0f), bool trigger = false) {
    Value f = {{"size", V3(size)}};
    if (center != glm::vec3(0.0f)) f["center"] = V3(center);
    if (trigger) f["isTrigger"] = true;
    return f;
}

inline Node Feedback(const std::string& name, Value steps) {
    Node o = Obj(name);
    AddComponent(o, "FeedbackPlayer", std::move(steps));
    return o;
}

inline Value Sound(const std::string& clip, float volume = 1.0f, float minPitch = 1.0f, float maxPitch = 1.0f) {
    return {{"clip", clip}, {"volume", volume}, {"minPitch", minPitch}, {"maxPitch", maxPitch}};
}

// A rect anchored at a point of the screen (anchor in 0..1), in reference pixels.
inline Value Rect(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {{"anchorMin", {anchor.x, anchor.y}},
            {"anchorMax", {anchor.x, anchor.y}},
            {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {position.x, position.y}},
            {"sizeDelta", {size.x, size.y}}};
}

inline Node Label(const std::string& name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, const std::string& text, int fontSize,
                  const std::string& colour, bool active = true) {
    Node o = Obj(name);
    o.active = active;
    AddComponent(o, "RectTransform", Rect(anchor, pos, size));
    AddComponent(o, "TextLabel", {{"text", text}, {"fontSize", fontSize}, {"color", colour}, {"alignment", "Center"}});
    return o;
}

}  // namespace scene_doc
