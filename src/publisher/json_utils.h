#pragma once
// One-line, JSON-like text of analytics parameters for the publisher manager's debug lines:
//   { "a": 1, "b": "x", "c": true, "d": null, "e": 1.5 }
// Map values are written as numbers or bools when their text reads as one ("42" -> 42); nothing
// is escaped. An absent map or array is "NULL".
#include <cstddef>
#include <string>

#include "publisher/pelra_value.h"

class JsonUtils {
public:
    static std::string ToJsonString(const PelraMap& map);
    static std::string ToJsonString(const PelraMap* map);
    static std::string ToJsonString(const PelraArray& array);
    static std::string ToJsonString(const PelraArray* array);
    static std::string ToJsonString(std::nullptr_t) { return "NULL"; }

    // A value's plain text: strings as they are, bools "True"/"False", floats in their shortest
    // decimal form, absent as "null".
    static std::string TextForm(const PelraValue& value);
};
