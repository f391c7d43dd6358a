#pragma once
// Typed reading of asset JSON. Every value is checked for its type (and range) before it is used,
// so a value of the wrong type is an asset error naming the file and the JSON pointer, never an
// exception. Each problem is reported once, at the pointer of the value that is wrong.
//
//   JsonReader in(file, errors);
//   ObjectReader box(in, doc, "");
//   box.ReportUnknownKeys({"size", "slots"}, "unknown key of a box layout");
//   const auto size = box.IntVec2("size", {1, 8});                 // required
//   const float wall = box.Number("wallHeight", {0.5, 3}, 1.2).value_or(1.2);  // optional, default 1.2
//   box.Each("slots", {1, 64}, "slots", [&](const json& slot, const std::string& ptr) { ... });
//
// Optional fields take their default as the last argument: absent, the default is returned;
// present but wrong, the problem is reported and nothing is returned. Without a default, a missing
// field is reported as `missing "key"` at the object's pointer. Messages can be replaced where a
// file's readers say more than the standard text ("must be a whole number of coins from 0 to 100000").
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "content/asset_errors.h"
#include "platform/range.h"

// How many entries an array may have.
struct SizeRange {
    size_t min = 0, max = SIZE_MAX;
};

// The one colour grammar of every asset file: [r, g, b, a] or [r, g, b] from 0 to 1, "#RRGGBBAA"
// or "#RRGGBB" (alpha 1 when left out). Nothing when `j` is no colour.
std::optional<glm::vec4> ParseColour(const nlohmann::json& j);
// The string forms alone: "#RRGGBB" or "#RRGGBBAA".
std::optional<glm::vec4> ParseHexColour(std::string_view text);
// The list forms alone, from the list's numbers: 3 or 4 of them, each from 0 to 1.
std::optional<glm::vec4> ColourFromParts(std::span<const double> parts);

// "%g" of a number, as messages show it.
std::string FormatNumber(double v);

// Where problems go: the file they are in and the list they join.
class JsonReader {
public:
    JsonReader(std::string file, AssetErrors& errors) : m_file(std::move(file)), m_errors(errors) {}

    const std::string& file() const { return m_file; }
    void Error(const std::string& pointer, std::string message) { m_errors.Add(m_file, pointer, std::move(message)); }
    // A mark to compare with: whether anything was reported since.
    size_t Mark() const { return m_errors.list().size(); }
    bool FailedSince(size_t mark) const { return m_errors.list().size() != mark; }

    // Single values at a pointer. `message` (when not empty) replaces the standard complaint.
    std::optional<bool> Bool(const nlohmann::json& j, const std::string& ptr, std::string_view message = {});
    std::optional<double> Number(const nlohmann::json& j, const std::string& ptr, const Range& range = {}, std::string_view message = {});
    std::optional<int32_t> Integer(const nlohmann::json& j, const std::string& ptr, const Range& range = {}, std::string_view message = {});
    std::optional<std::string> String(const nlohmann::json& j, const std::string& ptr, bool nonEmpty = false,
                                      std::string_view message = {});
    // A colour: [r, g, b, a] (or [r, g, b]) from 0 to 1, "#RRGGBBAA" or "#RRGGBB".
    std::optional<glm::vec4> Colour(const nlohmann::json& j, const std::string& ptr);
    // An array of N numbers (each checked at its own pointer), or of N whole numbers.
    template <int N>
    std::optional<glm::vec<N, float>> Vector(const nlohmann::json& j, const std::string& ptr, const Range& range = {},
                                             std::string_view message = {});
    template <int N>
    std::optional<glm::vec<N, int>> IntVector(const nlohmann::json& j, const std::string& ptr, const Range& range = {},
                                              std::string_view message = {});
    // A name looked up by `fromString`; `what` is what it names ("food type").
    template <class E>
    std::optional<E> Name(const nlohmann::json& j, const std::string& ptr, std::optional<E> (*fromString)(std::string_view),
                          const char* what, std::string_view message = {});
    // The array itself, or null (reported) when `j` is no array or its size is out of `size`;
    // `of` names the entries for the message ("must be an array of 1 to 32 primitives").
    const nlohmann::json* Array(const nlohmann::json& j, const std::string& ptr, const SizeRange& size, const char* of,
                                std::string_view message = {});

private:
    void Complain(const std::string& ptr, std::string_view message, std::string standard) {
        Error(ptr, message.empty() ? std::move(standard) : std::string(message));
    }
    template <int N, class T, class ReadOne>
    std::optional<glm::vec<N, T>> Elements(const nlohmann::json& j, const std::string& ptr, std::string_view message, const char* what,
                                           ReadOne readOne);

    std::string m_file;
    AssetErrors& m_errors;
};

// The fields of one JSON object, read by key. A value that is not an object reads as an object
// without fields (callers that need an object say so first, in their own words).
class ObjectReader {
public:
    ObjectReader(JsonReader& in, const nlohmann::json& obj, std::string ptr) : m_in(in), m_obj(obj), m_ptr(std::move(ptr)) {}

    JsonReader& in() { return m_in; }
    const nlohmann::json& value() const { return m_obj; }
    const std::string& ptr() const { return m_ptr; }
    // The pointer of a field.
    std::string At(std::string_view key) const;
    void Bad(std::string_view key, std::string message) { m_in.Error(At(key), std::move(message)); }

    bool Has(const char* key) const { return Optional(key) != nullptr; }
    const nlohmann::json* Optional(const char* key) const;
    // Reports `missing "key"` when absent.
    const nlohmann::json* Required(const char* key);

    std::optional<bool> Bool(const char* key, std::optional<bool> fallback = std::nullopt, std::string_view message = {});
    std::optional<double> Number(const char* key, const Range& range = {}, std::optional<double> fallback = std::nullopt,
                                 std::string_view message = {});
    std::optional<int32_t> Integer(const char* key, const Range& range = {}, std::optional<int32_t> fallback = std::nullopt,
                                   std::string_view message = {});
    std::optional<std::string> String(const char* key, std::optional<std::string> fallback = std::nullopt, bool nonEmpty = false,
                                      std::string_view message = {});
    std::optional<glm::vec4> Colour(const char* key);
    std::optional<glm::vec2> Vec2(const char* key, const Range& range = {}, std::optional<glm::vec2> fallback = std::nullopt);
    std::optional<glm::vec3> Vec3(const char* key, const Range& range = {}, std::optional<glm::vec3> fallback = std::nullopt);
    std::optional<glm::ivec2> IntVec2(const char* key, const Range& range = {}, std::optional<glm::ivec2> fallback = std::nullopt,
                                      std::string_view message = {});
    template <class E>
    std::optional<E> Name(const char* key, std::optional<E> (*fromString)(std::string_view), const char* what,
                          std::optional<E> fallback = std::nullopt, std::string_view message = {}) {
        const nlohmann::json* j = fallback ? Optional(key) : Required(key);
        if (!j) return fallback;
        return m_in.Name<E>(*j, At(key), fromString, what, message);
    }
    // An array field: null when absent (reported when `required`) or broken (reported).
    const nlohmann::json* Array(const char* key, bool required, const SizeRange& size, const char* of, std::string_view message = {});
    // Calls `each` with every entry of an array field and the entry's pointer.
    using EntryFn = std::function<void(const nlohmann::json& entry, const std::string& ptr)>;
    void Each(const char* key, bool required, const SizeRange& size, const char* of, const EntryFn& each);

    // Reports every key not in `known`, at its own pointer, with `message` ("unknown key of a day").
    void ReportUnknownKeys(std::initializer_list<std::string_view> known, const std::string& message);

private:
    JsonReader& m_in;
    const nlohmann::json& m_obj;
    std::string m_ptr;
};

// --- templates --------------------------------------------------------------------------------------

template <int N, class T, class ReadOne>
std::optional<glm::vec<N, T>> JsonReader::Elements(const nlohmann::json& j, const std::string& ptr, std::string_view message,
                                                   const char* what, ReadOne readOne) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) {
        Complain(ptr, message, "must be an array of " + std::to_string(N) + " " + what);
        return std::nullopt;
    }
    glm::vec<N, T> out{};
    bool ok = true;
    for (int i = 0; i < N; ++i) {
        const auto v = readOne(j[static_cast<size_t>(i)], ptr + "/" + std::to_string(i));
        if (v) out[i] = static_cast<T>(*v);
        else ok = false;
    }
    return ok ? std::optional<glm::vec<N, T>>(out) : std::nullopt;
}

template <int N>
std::optional<glm::vec<N, float>> JsonReader::Vector(const nlohmann::json& j, const std::string& ptr, const Range& range,
                                                     std::string_view message) {
    return Elements<N, float>(j, ptr, message, "numbers",
                              [&](const nlohmann::json& e, const std::string& at) { return Number(e, at, range, message); });
}

template <int N>
std::optional<glm::vec<N, int>> JsonReader::IntVector(const nlohmann::json& j, const std::string& ptr, const Range& range,
                                                      std::string_view message) {
    return Elements<N, int>(j, ptr, message, "whole numbers",
                            [&](const nlohmann::json& e, const std::string& at) { return Integer(e, at, range, message); });
}

template <class E>
std::optional<E> JsonReader::Name(const nlohmann::json& j, const std::string& ptr, std::optional<E> (*fromString)(std::string_view),
                                  const char* what, std::string_view message) {
    if (!j.is_string()) {
        Complain(ptr, message, std::string("must be the name of a ") + what);
        return std::nullopt;
    }
    const std::string& name = j.get_ref<const std::string&>();
    const std::optional<E> v = fromString(name);
    if (!v) Complain(ptr, message, std::string("unknown ") + what + " \"" + name + "\"");
    return v;
}
