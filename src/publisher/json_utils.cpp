/*
 * Builds one line of text by walking a map or array depth first and appending to a single string.
 * AppendMap and AppendArray call each other for nested containers, and leaf values become text
 * through JsonUtils::TextForm. A map then reads that text back to choose between number, bool and
 * quoted string, so the stored type of a leaf does not decide how it is written; an array appends
 * the text as it stands.
 */
#include "publisher/json_utils.h"

#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/compat.h"

namespace {

// Shortest text that reads back as the same float; plain decimals in the everyday range, an
// exponent only for very large or very small magnitudes.
std::string FloatText(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // 64 characters are enough for both forms, so res.ec is not checked: fixed notation is chosen
    // only for zero and for magnitudes from 1e-5 up to 1e15, which keeps the digits few. 1.0f
    // comes out as "1", without a point.
    char buf[64];
    const float magnitude = std::fabs(f);
    const bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
    const auto res =
        plain ? compat::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed) : compat::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

// A leading '+' is part of a number's text but from_chars does not take it.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" and "++5" keep their plus so that from_chars rejects them
    // instead of reading a number out of them.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

// The whole text has to be one number in int range: "42px" stops at the p and "3000000000"
// overflows, so both return false and the caller goes on to the next form.
bool ParseInt32(std::string_view text, int& out) {
    text = WithoutPlus(text);
    if (text.empty()) return false;
    const auto res = compat::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseFiniteFloat(std::string_view text, float& out) {
    text = WithoutPlus(text);
    if (text.empty()) return false;
    // The general format takes exponents too, so the string "1e3" counts as a number and a map
    // writes it as 1000.
    const auto res = compat::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    // "inf" and "nan" parse as floats but would not read back as numbers in the line.
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(out);
}

bool ParseBool(std::string_view text, bool& out) {
    auto equalsLower = [](std::string_view a, std::string_view lower) {
        if (a.size() != lower.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            // Folds ASCII letters by hand, which does not depend on the locale; TextForm's "True"
            // and "False" need this to match.
            const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (c != lower[i]) return false;
        }
        return true;
    };
    if (equalsLower(text, "true")) {
        out = true;
        return true;
    }
    if (equalsLower(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

void AppendArray(std::string& out, const PelraArray& array);

void AppendMap(std::string& out, const PelraMap& map) {
    out += "{ ";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += key;
        out += "\": ";
        if (value.IsAbsent()) {
            out += "null";
        } else if (const PelraMap* nested = value.As<PelraMap>()) {
            AppendMap(out, *nested);
        } else if (const PelraArray* array = value.As<PelraArray>()) {
            AppendArray(out, *array);
        } else {
            const std::string text = JsonUtils::TextForm(value);
            int i = 0;
            float f = 0.0f;
            bool b = false;
            // Int comes before float so that whole numbers keep all their digits: 16777217 read as
            // a float would come back as 16777216.
            if (ParseInt32(text, i)) {
                out += std::to_string(i);
            } else if (ParseFiniteFloat(text, f)) {
                out += FloatText(f);
            } else if (ParseBool(text, b)) {
                out += b ? "true" : "false";
            } else {
                // NaN and infinities also end here, quoted, because ParseFiniteFloat turns them
                // down.
                out += '"';
                out += text;
                out += '"';
            }
        }
    }
    out += " }";
}

void AppendArray(std::string& out, const PelraArray& array) {
    out += "[ ";
    bool first = true;
    for (const PelraValue& element : array) {
        if (!first) out += ", ";
        first = false;
        // Leaves are neither quoted nor read back here: an array of the string a, the bool true
        // and an absent value gives [ a, True, null ].
        if (const PelraMap* nested = element.As<PelraMap>()) AppendMap(out, *nested);
        else if (const PelraArray* inner = element.As<PelraArray>()) AppendArray(out, *inner);
        else out += JsonUtils::TextForm(element);
    }
    out += " ]";
}

}  // namespace

std::string JsonUtils::TextForm(const PelraValue& value) {
    // A type added to PelraValue's storage needs its own overload here; without one the visit
    // fails to compile or converts the value to a neighbouring type.
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FloatText(f); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const PelraMap& m) const { return ToJsonString(m); }
        std::string operator()(const PelraArray& a) const { return ToJsonString(a); }
    };
    return std::visit(Visitor{}, value.storage());
}

std::string JsonUtils::ToJsonString(const PelraMap& map) {
    std::string out;
    AppendMap(out, map);
    return out;
}

std::string JsonUtils::ToJsonString(const PelraMap* map) { return map ? ToJsonString(*map) : "NULL"; }

std::string JsonUtils::ToJsonString(const PelraArray& array) {
    std::string out;
    AppendArray(out, array);
    return out;
}

std::string JsonUtils::ToJsonString(const PelraArray* array) { return array ? ToJsonString(*array) : "NULL"; }
