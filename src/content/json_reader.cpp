/*
 * Turns untyped JSON into checked C++ values, adding to the error list when a value has the wrong
 * type or range. ObjectReader finds a field by key, builds its JSON pointer and hands the value to
 * JsonReader, which checks it and reports through Complain. An empty optional or a null pointer
 * tells the caller there is no usable value. The free colour functions report nothing themselves,
 * so they also work without an error list; JsonReader::Colour adds the message.
 */
#include "content/json_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "content/json_file.h"

using nlohmann::json;

std::string FormatNumber(double v) { return Range::Format(v); }

// --- single values ----------------------------------------------------------------------------------

std::optional<bool> JsonReader::Bool(const json& j, const std::string& ptr, std::string_view message) {
    if (j.is_boolean()) return j.get<bool>();
    Complain(ptr, message, "must be true or false");
    return std::nullopt;
}

std::optional<double> JsonReader::Number(const json& j, const std::string& ptr, const Range& range, std::string_view message) {
    if (!j.is_number()) {
        Complain(ptr, message, "must be a number");
        return std::nullopt;
    }
    const double v = j.get<double>();
    if (!range.Contains(v)) {
        Complain(ptr, message, "must be " + range.Describe() + " (is " + FormatNumber(v) + ")");
        return std::nullopt;
    }
    return v;
}

std::optional<int32_t> JsonReader::Integer(const json& j, const std::string& ptr, const Range& range, std::string_view message) {
    // True for signed and unsigned integers alike, but not for 3.0, which the parser stores as a
    // floating-point number.
    if (!j.is_number_integer()) {
        Complain(ptr, message, "must be a whole number");
        return std::nullopt;
    }
    // Unsigned numbers beyond the signed range must not wrap into range on the way in.
    const double v = j.is_number_unsigned() ? static_cast<double>(j.get<uint64_t>()) : static_cast<double>(j.get<int64_t>());
    // Narrowing the caller's range to int32_t keeps the final cast from overflowing: a field
    // allowing 0 to 1e12 is checked against 0 to 2147483647. Doubles are exact up to 2^53, so
    // rounding cannot bring a larger integer inside these bounds.
    const Range within{std::max(range.lo, double{INT32_MIN}), std::min(range.hi, double{INT32_MAX}), range.loOpen};
    if (!within.Contains(v)) {
        Complain(ptr, message, "must be " + within.Describe() + " (is " + FormatNumber(v) + ")");
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

std::optional<std::string> JsonReader::String(const json& j, const std::string& ptr, bool nonEmpty, std::string_view message) {
    if (j.is_string() && !(nonEmpty && j.get_ref<const std::string&>().empty())) return j.get<std::string>();
    Complain(ptr, message, nonEmpty ? "must be a non-empty string" : "must be a string");
    return std::nullopt;
}

// Each pair of digits becomes one channel divided by 255: "#FF8000" gives 1, 128/255 (about 0.5),
// 0 and alpha 1.
std::optional<glm::vec4> ParseHexColour(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // The nibble lambda assumes a hex digit, so the characters are checked first. The unsigned
    // char cast is needed because the ctype functions are undefined for negative char values.
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    auto nibble = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    };
    auto byte = [&](size_t at) { return static_cast<float>(nibble(s[at]) * 16 + nibble(s[at + 1])) / 255.0f; };
    return glm::vec4(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
}

std::optional<glm::vec4> ColourFromParts(std::span<const double> parts) {
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    // Starting from 1 leaves alpha opaque when three parts are given.
    glm::vec4 out(1.0f);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!kUnit.Contains(parts[i])) return std::nullopt;
        out[static_cast<int>(i)] = static_cast<float>(parts[i]);
    }
    return out;
}

std::optional<glm::vec4> ParseColour(const json& j) {
    if (j.is_string()) return ParseHexColour(j.get_ref<const std::string&>());
    // More than four entries would overrun the fixed array below. Lists that are too short are
    // left for ColourFromParts to refuse.
    if (!j.is_array() || j.size() > 4) return std::nullopt;
    std::array<double, 4> parts{};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        parts[i] = j[i].get<double>();
    }
    // Passes on just the entries that were filled; the whole array would make [1, 0, 0] look like
    // four numbers with alpha 0.
    return ColourFromParts(std::span(parts).first(j.size()));
}

std::optional<glm::vec4> JsonReader::Colour(const json& j, const std::string& ptr) {
    const std::optional<glm::vec4> c = ParseColour(j);
    if (!c) Error(ptr, "must be a colour: [r, g, b, a] from 0 to 1, \"#RRGGBBAA\" or \"#RRGGBB\"");
    return c;
}

const json* JsonReader::Array(const json& j, const std::string& ptr, const SizeRange& size, const char* of, std::string_view message) {
    if (j.is_array() && j.size() >= size.min && j.size() <= size.max) return &j;
    std::string standard = "must be an array";
    // A max of SIZE_MAX means no upper limit. For "slots", {1, 64} reads "must be an array of 1 to
    // 64 slots" and {2} reads "must be an array of at least 2 slots".
    if (size.max != SIZE_MAX) standard += " of " + std::to_string(size.min) + " to " + std::to_string(size.max) + " " + of;
    else if (size.min > 0) standard += " of at least " + std::to_string(size.min) + " " + of;
    else standard += std::string(" of ") + of;
    Complain(ptr, message, std::move(standard));
    return nullptr;
}

// --- fields of an object ----------------------------------------------------------------------------

std::string ObjectReader::At(std::string_view key) const { return m_ptr + "/" + PointerToken(key); }

// The result points into the document, so it is valid only while that lives unchanged. A key whose
// value is JSON null counts as present, so the typed readers report it as a wrong type instead of
// using the default.
const json* ObjectReader::Optional(const char* key) const {
    if (!m_obj.is_object()) return nullptr;
    const auto it = m_obj.find(key);
    return it == m_obj.end() ? nullptr : &*it;
}

const json* ObjectReader::Required(const char* key) {
    const json* j = Optional(key);
    // Reported at the object's own pointer, because the missing field has no place in the
    // document.
    if (!j) m_in.Error(m_ptr, std::string("missing \"") + key + "\"");
    return j;
}

// The fallback also decides whether the field is optional: with one, a missing key is silent and
// gives the fallback; without one, it is reported and the empty fallback is returned. A present
// but wrong value gives nothing even when there is a fallback, so callers that must have a value
// add value_or. The typed readers below that take a fallback follow the same pattern.
std::optional<bool> ObjectReader::Bool(const char* key, std::optional<bool> fallback, std::string_view message) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.Bool(*j, At(key), message) : fallback;
}

std::optional<double> ObjectReader::Number(const char* key, const Range& range, std::optional<double> fallback, std::string_view message) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.Number(*j, At(key), range, message) : fallback;
}

std::optional<int32_t> ObjectReader::Integer(const char* key, const Range& range, std::optional<int32_t> fallback,
                                             std::string_view message) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.Integer(*j, At(key), range, message) : fallback;
}

std::optional<std::string> ObjectReader::String(const char* key, std::optional<std::string> fallback, bool nonEmpty,
                                                std::string_view message) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.String(*j, At(key), nonEmpty, message) : fallback;
}

// Takes no fallback, so a missing colour is an error.
std::optional<glm::vec4> ObjectReader::Colour(const char* key) {
    const json* j = Required(key);
    return j ? m_in.Colour(*j, At(key)) : std::nullopt;
}

std::optional<glm::vec2> ObjectReader::Vec2(const char* key, const Range& range, std::optional<glm::vec2> fallback) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.Vector<2>(*j, At(key), range) : fallback;
}

std::optional<glm::vec3> ObjectReader::Vec3(const char* key, const Range& range, std::optional<glm::vec3> fallback) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.Vector<3>(*j, At(key), range) : fallback;
}

std::optional<glm::ivec2> ObjectReader::IntVec2(const char* key, const Range& range, std::optional<glm::ivec2> fallback,
                                                std::string_view message) {
    const json* j = fallback ? Optional(key) : Required(key);
    return j ? m_in.IntVector<2>(*j, At(key), range, message) : fallback;
}

const json* ObjectReader::Array(const char* key, bool required, const SizeRange& size, const char* of, std::string_view message) {
    // Null covers both absent and broken; a caller that must tell them apart can ask Has first.
    const json* j = required ? Required(key) : Optional(key);
    return j ? m_in.Array(*j, At(key), size, of, message) : nullptr;
}

void ObjectReader::Each(const char* key, bool required, const SizeRange& size, const char* of, const EntryFn& each) {
    const json* list = Array(key, required, size, of);
    if (!list) return;
    // Entry 3 of "slots" in the root object gets the pointer "/slots/3". A reported entry does not
    // stop the loop, so one run can show the problems of several entries.
    for (size_t i = 0; i < list->size(); ++i) each((*list)[i], At(key) + "/" + std::to_string(i));
}

void ObjectReader::ReportUnknownKeys(std::initializer_list<std::string_view> known, const std::string& message) {
    // Without this, items() would walk an array too, using its indices as keys, and report each
    // one as unknown.
    if (!m_obj.is_object()) return;
    for (const auto& item : m_obj.items())
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) m_in.Error(At(item.key()), message);
}
