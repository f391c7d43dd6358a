#include "content/flow_checks.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/day_builder.h"
#include "content/limits.h"
#include "platform/ui/text_label.h"

using nlohmann::json;

namespace {

// DejaVu Sans Bold's advance over common text is about 0.6 of its size, its line about 1.17. The
// estimate leans short, so that only text that surely overflows is refused.
constexpr float kAverageAdvance = 0.5f;
constexpr float kLineHeight = 1.17f;

struct Walk {
    const std::string& file;
    const std::vector<BuildEntry>& buildList;
    AssetErrors& errors;

    void Bad(const std::string& ptr, std::string message) { errors.Add(file, ptr, std::move(message)); }

    bool Within(const json& v, limits::Span span) const { return v.is_number() && span.Contains(v.get<double>()); }

    // Each element of a vector field within `span`.
    void Vector(const json& o, const char* key, const std::string& ptr, limits::Span span, const char* what) {
        if (!o.contains(key) || !o[key].is_array()) return;
        for (size_t i = 0; i < o[key].size(); ++i)
            if (o[key][i].is_number() && !Within(o[key][i], span))
                Bad(ptr + "/" + key + "/" + std::to_string(i), std::string(what) + " beyond the sane bounds of " + FormatSpan(span));
    }

    static std::string FormatSpan(limits::Span span) {
        const auto n = [](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v);
            return std::string(buf);
        };
        return n(span.lo) + " to " + n(span.hi);
    }

    // Every fractional number of a component's fields, however deep, within the bounds of any
    // sane value: a camera or a collider 9e9 units away plays as nothing at all.
    void Numbers(const json& v, const std::string& ptr) {
        if (v.is_number_float()) {
            if (!Within(v, limits::kAnyNumber)) Bad(ptr, "is beyond the sane bounds of " + FormatSpan(limits::kAnyNumber));
        } else if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i) Numbers(v[i], ptr + "/" + std::to_string(i));
        } else if (v.is_object()) {
            for (const auto& [key, value] : v.items()) Numbers(value, ptr + "/" + Token(key));
        }
    }

    // A key as a JSON pointer token.
    static std::string Token(const std::string& key) {
        std::string out;
        for (const char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return out;
    }

    void Bindings(const json& onClick, const std::string& ptr) {
        if (!onClick.is_array()) return;
        std::set<std::string> seen;
        for (size_t i = 0; i < onClick.size(); ++i) {
            const json& b = onClick[i];
            if (!b.is_object() || !b.contains("operation") || !b["operation"].is_string()) continue;
            const std::string at = ptr + "/" + std::to_string(i);
            const std::string operation = b["operation"].get<std::string>();
            const json target = b.value("target", json());
            const json arguments = b.value("arguments", json::array());
            if (!seen.insert(target.dump() + "|" + operation + "|" + arguments.dump()).second)
                Bad(at, "binds \"" + operation + "\" a second time to the same target: one press would run it twice");
            if (operation == "LoadLevel_Additive" || operation == "UnLoadLevel_Additive") AdditiveScene(arguments, at + "/arguments/0");
        }
    }

    // Only a scene of the build list that is neither the bootstrap (its managers would be made
    // twice) nor a day (two days at once) may be added to the loaded ones.
    void AdditiveScene(const json& arguments, const std::string& ptr) {
        if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) return;  // the binding check reports it
        const std::string name = arguments[0].get<std::string>();
        const auto entry = std::find_if(buildList.begin(), buildList.end(), [&name](const BuildEntry& e) { return e.name == name; });
        if (entry == buildList.end()) Bad(ptr, "names no scene of the build list: \"" + name + "\"");
        else if (entry->index == 0) Bad(ptr, "is the bootstrap scene, which is loaded once and never added");
        else if (IsDayFile(entry->path)) Bad(ptr, "is a day scene: a day is loaded in place of the last, never added to it");
    }

    // A label's text: no longer than any label may be, and no larger than its widget when the
    // widget's size is its own (not stretched with its parent's).
    void Label(const json& fields, const json* rect, const std::string& ptr) {
        if (!fields.contains("text") || !fields["text"].is_string()) return;
        const std::string& text = fields["text"].get_ref<const std::string&>();
        const size_t chars = CharacterCount(text);
        if (chars > limits::kLabelChars) {
            Bad(ptr + "/text",
                "is " + std::to_string(chars) + " characters long; a label holds at most " + std::to_string(limits::kLabelChars));
            return;
        }
        if (!rect || !rect->contains("sizeDelta") || !(*rect)["sizeDelta"].is_array() || (*rect)["sizeDelta"].size() != 2) return;
        if (rect->value("anchorMin", json()) != rect->value("anchorMax", json())) return;
        const json& size = (*rect)["sizeDelta"];
        if (!size[0].is_number() || !size[1].is_number()) return;
        const float fontSize = fields.contains("fontSize") && fields["fontSize"].is_number() ? fields["fontSize"].get<float>() : 36.0f;
        const float width = size[0].get<float>(), height = size[1].get<float>();
        const TextExtent extent = EstimateText(text, fontSize, width);
        // Half a line of slack: a label may reach a little past its box, not run off the screen.
        if (extent.height > height + 0.5f * fontSize * kLineHeight)
            Bad(ptr + "/text", "takes about " + std::to_string(extent.lines) + " lines at size " +
                                   std::to_string(static_cast<int>(fontSize)) + "; its widget (" + std::to_string(static_cast<int>(width)) +
                                   " x " + std::to_string(static_cast<int>(height)) + ") holds " +
                                   std::to_string(std::max(1, static_cast<int>(height / (fontSize * kLineHeight)))));
    }

    void Object(const json& o, const std::string& ptr) {
        if (!o.is_object()) return;
        Vector(o, "position", ptr, limits::kPosition, "a position");
        Vector(o, "scale", ptr, limits::kScale, "a scale");
        const json* rect = nullptr;
        if (o.contains("components") && o["components"].is_array()) {
            const json& components = o["components"];
            for (const json& c : components)
                if (c.is_object() && c.value("type", json()) == "RectTransform" && c.contains("fields")) rect = &c["fields"];
            for (size_t i = 0; i < components.size(); ++i) {
                const json& c = components[i];
                if (!c.is_object() || !c.contains("fields") || !c["fields"].is_object()) continue;
                const std::string at = ptr + "/components/" + std::to_string(i) + "/fields";
                const json& fields = c["fields"];
                Numbers(fields, at);
                const json type = c.value("type", json());
                if (type == "Button" && fields.contains("onClick")) Bindings(fields["onClick"], at + "/onClick");
                if (type == "TextLabel") Label(fields, rect, at);
            }
        }
        if (o.contains("children") && o["children"].is_array())
            for (size_t i = 0; i < o["children"].size(); ++i) Object(o["children"][i], ptr + "/children/" + std::to_string(i));
    }
};

}  // namespace

TextExtent EstimateText(const std::string& text, float fontSize, float width) {
    TextExtent out;
    const float advance = kAverageAdvance * std::max(fontSize, 1.0f);
    const float room = std::max(width, advance);
    float line = 0.0f;
    out.lines = 1;
    // Greedy wrapping at spaces, as the renderer does; a word wider than the line breaks anywhere.
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            ++out.lines;
            line = 0.0f;
            ++i;
            continue;
        }
        size_t end = text.find_first_of(" \n", i);
        if (end == std::string::npos) end = text.size();
        const float word = advance * static_cast<float>(CharacterCount(std::string_view(text).substr(i, end - i)));
        if (line > 0.0f && line + advance + word > room) {
            ++out.lines;
            line = 0.0f;
        }
        line += (line > 0.0f ? advance : 0.0f) + word;
        while (line > room) {
            ++out.lines;
            line -= room;
        }
        i = end < text.size() && text[end] == ' ' ? end + 1 : end;
    }
    out.height = static_cast<float>(out.lines) * fontSize * kLineHeight;
    return out;
}

void CheckSceneFlow(const json& doc, const std::string& file, const std::vector<BuildEntry>& buildList, AssetErrors& errors) {
    if (!doc.is_object()) return;
    Walk walk{file, buildList, errors};
    if (!doc.contains("objects")) return walk.Object(doc, "");  // a prefab: one object
    if (!doc["objects"].is_array()) return;
    for (size_t i = 0; i < doc["objects"].size(); ++i) walk.Object(doc["objects"][i], "/objects/" + std::to_string(i));
}
