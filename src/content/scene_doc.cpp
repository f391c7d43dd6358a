/*
 * Holds field values and object trees in memory, and turns them into JSON or into a compact byte
 * copy and back. Values come from braces in code or, through FromJson, from parsed JSON; ToJson
 * walks a tree object by object and leaves out what equals the defaults. SaveTree writes a tree
 * depth first through the Put overloads, and RestoreTree reads it back through TreeReader in the
 * same order. Node's members are not named in the bytes, so a change to a Put overload needs the
 * same change in the matching Take. Restoring yields the entire tree or nothing.
 */
#include "content/scene_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/kept_bytes.h"

namespace scene_doc {

using nlohmann::json;

// The braces {{"a", 1}, {"b", 2}} first make two inner lists, ["a", 1] and ["b", 2]; as both are
// pairs led by a string, the outer value becomes a record with members a and b. One item of
// another shape makes the whole a list. A list of string-led pairs has to be made with Array, or
// it turns into a record.
Value::Value(std::initializer_list<Value> items) {
    const bool record = std::all_of(items.begin(), items.end(),
                                    [](const Value& v) { return v.is_array() && v.list().size() == 2 && v.list()[0].is_string(); });
    // all_of is true when there are no items, so the size test keeps an empty list from becoming
    // an empty record.
    if (record && items.size() > 0) {
        Record r;
        r.reserve(items.size());
        // Members are appended without looking for an earlier one of the same name; with
        // duplicates, Find and operator[] reach the first.
        for (const Value& v : items) r.emplace_back(v.list()[0].string(), v.list()[1]);
        m_v = std::move(r);
    } else {
        m_v = List(items);
    }
}

Value Value::Array(std::initializer_list<Value> items) { return Value(List(items)); }
Value Value::Array(List items) { return Value(std::move(items)); }

// The returned reference points into the record's vector, so adding another member may move the
// storage and leave it dangling. On a value that is neither null nor a record, record() throws
// std::bad_variant_access.
Value& Value::operator[](std::string_view key) {
    if (is_null()) m_v = Record{};
    Record& r = record();
    for (auto& [k, v] : r)
        if (k == key) return v;
    return r.emplace_back(std::string(key), Value()).second;
}

// A value that is no record gives null instead of throwing. A member that exists but holds nothing
// still gives a pointer, to a null Value.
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

// A scalar counts as one entry, so empty() is false even for an empty string, and true for null,
// an empty list and an empty record.
size_t Value::size() const {
    if (is_array()) return list().size();
    if (is_object()) return record().size();
    return is_null() ? 0 : 1;
}

// is_number() is also true for whole numbers, so integers are tested first; otherwise 3 would be
// written as 3.0. The JSON object sorts its keys, so a record's order is lost here, and of two
// members with one name the last wins.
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
    // This also holds for unsigned numbers, but the ones too large have left as doubles above:
    // 9223372036854775807 stays whole, 9223372036854775808 becomes a double.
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
        // nlohmann::json walks an object in key order, so the record's members come out sorted by
        // name, not in the order of the file.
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

// Leaves out what equals Node's defaults. The scene reader fills in the same defaults for missing
// keys, so an object without "scale" comes back with 1, 1, 1; changing a default means changing it
// in both places.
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

// --- trees kept between launches -------------------------------------------------------------------

namespace {

constexpr std::string_view kKeptKind = "tiffin scene tree 1";
// Deeper than any tree the reader accepts (objects, and values within their fields).
constexpr int kKeptDepth = 64;

// These values are stored in the bytes and the reader switches on them, so reordering them changes
// what an already kept tree means.
enum class Kind : uint8_t { Null, Bool, Integer, Number, String, List, Record };

void Put(KeptWriter& out, glm::vec3 v) {
    for (int i = 0; i < 3; ++i) out.Put(v[i]);
}

// Writes the kind first, then the content, with a count ahead of a list or record: [1, "a"]
// becomes List, 2, Integer, 1, String, "a". As in ToJson, the integer test has to precede
// is_number().
void Put(KeptWriter& out, const Value& v) {
    if (v.is_boolean()) {
        out.Put(Kind::Bool);
        out.Put(v.boolean());
    } else if (v.is_integer()) {
        out.Put(Kind::Integer);
        out.Put(v.integer());
    } else if (v.is_number()) {
        out.Put(Kind::Number);
        out.Put(v.number());
    } else if (v.is_string()) {
        out.Put(Kind::String);
        out.Text(v.string());
    } else if (v.is_array()) {
        out.Put(Kind::List);
        out.Put(static_cast<uint32_t>(v.list().size()));
        for (const Value& e : v.list()) Put(out, e);
    } else if (v.is_object()) {
        out.Put(Kind::Record);
        out.Put(static_cast<uint32_t>(v.record().size()));
        for (const auto& [k, e] : v.record()) {
            out.Text(k);
            Put(out, e);
        }
    } else {
        out.Put(Kind::Null);
    }
}

void Put(KeptWriter& out, const Node& o) {
    out.Text(o.name);
    out.Put(o.active);
    out.Text(o.tag);
    out.Text(o.layer);
    Put(out, o.position);
    Put(out, o.rotation);
    Put(out, o.scale);
    out.Put(static_cast<uint32_t>(o.components.size()));
    for (const ComponentNode& c : o.components) {
        out.Text(c.type);
        out.Put(c.enabled);
        Put(out, c.fields);
    }
    out.Put(static_cast<uint32_t>(o.children.size()));
    for (const Node& child : o.children) Put(out, child);
}

// Reads what the writer above wrote. A count can never ask for more entries than the copy has
// bytes, and nesting stops at kKeptDepth, whatever the bytes say.
class TreeReader {
public:
    TreeReader(KeptReader& in, size_t bytes) : m_in(in), m_bytes(bytes) {}

    // A value takes at least the bytes of its kind, so an honest count cannot exceed the size of
    // the copy. Testing this before the resize stops a damaged count, say four billion in a
    // 1000-byte copy, from allocating that many entries.
    bool Count(uint32_t& n) { return m_in.Take(n) && n <= m_bytes; }
    bool Take(glm::vec3& v) {
        return m_in.Take(v.x) && m_in.Take(v.y) && m_in.Take(v.z) && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    // On false, v may be partly filled; the failure passes up to RestoreTree, which drops the
    // whole tree.
    bool Take(Value& v, int depth) {
        Kind kind{};
        if (depth > kKeptDepth || !m_in.Take(kind)) return false;
        switch (kind) {
            case Kind::Null: v = Value(); return true;
            case Kind::Bool: return Scalar<bool>(v);
            case Kind::Integer: return Scalar<int64_t>(v);
            case Kind::Number: {
                double d = 0;
                if (!m_in.Take(d) || !std::isfinite(d)) return false;
                v = d;
                return true;
            }
            case Kind::String: {
                std::string text;
                if (!m_in.Text(text)) return false;
                v = std::move(text);
                return true;
            }
            case Kind::List: {
                uint32_t n = 0;
                if (!Count(n)) return false;
                Value::List list(n);
                for (Value& e : list)
                    if (!Take(e, depth + 1)) return false;
                v = Value::Array(std::move(list));
                return true;
            }
            case Kind::Record: {
                uint32_t n = 0;
                if (!Count(n)) return false;
                v = Value::Object();
                v.record().resize(n);
                for (auto& [k, e] : v.record())
                    if (!m_in.Text(k) || !Take(e, depth + 1)) return false;
                return true;
            }
        }
        // Reached when the stored kind is none of the enumerators, as damaged bytes can give.
        return false;
    }
    bool Take(Node& o, int depth) {
        uint32_t components = 0, children = 0;
        // The chain of tests is also the reading order, and must follow the order in which Put
        // writes a Node.
        if (depth > kKeptDepth || !m_in.Text(o.name) || !m_in.Take(o.active) || !m_in.Text(o.tag) || !m_in.Text(o.layer) ||
            !Take(o.position) || !Take(o.rotation) || !Take(o.scale) || !Count(components))
            return false;
        o.components.resize(components);
        // Nesting within the fields is counted afresh from 1, whatever the depth of the object.
        // Fields that are no record are refused, because callers use them through record(), which
        // would throw.
        for (ComponentNode& c : o.components)
            if (!m_in.Text(c.type) || !m_in.Take(c.enabled) || !Take(c.fields, 1) || !c.fields.is_object()) return false;
        if (!Count(children)) return false;
        o.children.resize(children);
        for (Node& child : o.children)
            if (!Take(child, depth + 1)) return false;
        return true;
    }

private:
    template <class T>
    bool Scalar(Value& v) {
        T t{};
        if (!m_in.Take(t)) return false;
        v = t;
        return true;
    }

    KeptReader& m_in;
    size_t m_bytes;
};

}  // namespace

std::string SaveTree(const SceneNodes& scene, std::string_view key) {
    KeptWriter out(kKeptKind, key);
    out.Text(scene.name);
    out.Put(static_cast<uint32_t>(scene.objects.size()));
    for (const Node& o : scene.objects) Put(out, o);
    return std::move(out).Finish();
}

std::optional<SceneNodes> RestoreTree(std::string_view bytes, std::string_view key) {
    std::optional<KeptReader> in = KeptReader::Open(bytes, kKeptKind, key);
    if (!in) return std::nullopt;
    TreeReader tree(*in, bytes.size());
    SceneNodes out;
    uint32_t roots = 0;
    if (!in->Text(out.name) || !tree.Count(roots)) return std::nullopt;
    out.objects.resize(roots);
    for (Node& o : out.objects)
        if (!tree.Take(o, 1)) return std::nullopt;
    // Bytes left over after the last root mean the copy does not match this layout, so the tree is
    // refused although each part was readable.
    if (!in->Done()) return std::nullopt;
    return out;
}

}  // namespace scene_doc
