#pragma once

// The names of an enumeration's values, written once beside the enumeration and read both ways:
//
//     enum class GameState : int32_t { None = 0, Loading = 1, ... };
//     TIFFIN_ENUM_NAMES(GameState, None, Loading, ...)         // each value named as it is spelt
//     TIFFIN_ENUM_TEXTS(Easing, (Linear, "linear"), ...)       // or given a text of its own
//
// and then ToString(GameState::Loading) == "Loading" and FromString<GameState>("Loading").
// The names reach scene files, saves and the trace, so a table is a contract: change a text and
// old files stop loading. Code that handles every enumeration alike (scene fields, operation
// arguments) takes the table itself, as an EnumNameTable.

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

struct EnumName {
    int value;
    const char* name;
};
using EnumNameTable = std::span<const EnumName>;

// The name of `value` in `names`; nullptr when the table has none.
constexpr const char* NameIn(EnumNameTable names, int value) {
    // Most tables list the values 0, 1, 2, ... in order: look there first.
    if (value >= 0 && static_cast<size_t>(value) < names.size() && names[static_cast<size_t>(value)].value == value)
        return names[static_cast<size_t>(value)].name;
    for (const EnumName& n : names)
        if (n.value == value) return n.name;
    return nullptr;
}

// The value named `text` in `names`, matched exactly.
constexpr std::optional<int> ValueIn(EnumNameTable names, std::string_view text) {
    for (const EnumName& n : names)
        if (text == n.name) return n.value;
    return std::nullopt;
}

// An enumeration with a table: `EnumNamesOf(E)` is found beside it by argument-dependent lookup.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { EnumNamesOf(e) } -> std::convertible_to<EnumNameTable>;
};

template <NamedEnum E>
constexpr EnumNameTable NamesOf() {
    return EnumNamesOf(E{});
}

// "Unknown" for a number that names no value (a cast from outside, a newer file).
template <NamedEnum E>
constexpr const char* ToString(E value) {
    const char* n = NameIn(NamesOf<E>(), static_cast<int>(value));
    return n ? n : "Unknown";
}

template <NamedEnum E>
constexpr std::optional<E> FromString(std::string_view text) {
    if (const std::optional<int> v = ValueIn(NamesOf<E>(), text)) return static_cast<E>(*v);
    return std::nullopt;
}

// The machinery of the two macros: one table entry per argument.
#define TIFFIN_ENUM_PARENS ()
#define TIFFIN_ENUM_EXPAND(...) TIFFIN_ENUM_EXPAND4(TIFFIN_ENUM_EXPAND4(TIFFIN_ENUM_EXPAND4(TIFFIN_ENUM_EXPAND4(__VA_ARGS__))))
#define TIFFIN_ENUM_EXPAND4(...) TIFFIN_ENUM_EXPAND3(TIFFIN_ENUM_EXPAND3(TIFFIN_ENUM_EXPAND3(TIFFIN_ENUM_EXPAND3(__VA_ARGS__))))
#define TIFFIN_ENUM_EXPAND3(...) TIFFIN_ENUM_EXPAND2(TIFFIN_ENUM_EXPAND2(TIFFIN_ENUM_EXPAND2(TIFFIN_ENUM_EXPAND2(__VA_ARGS__))))
#define TIFFIN_ENUM_EXPAND2(...) TIFFIN_ENUM_EXPAND1(TIFFIN_ENUM_EXPAND1(TIFFIN_ENUM_EXPAND1(TIFFIN_ENUM_EXPAND1(__VA_ARGS__))))
#define TIFFIN_ENUM_EXPAND1(...) __VA_ARGS__
#define TIFFIN_ENUM_FOR_EACH(entry, E, ...) __VA_OPT__(TIFFIN_ENUM_EXPAND(TIFFIN_ENUM_FOR_EACH_STEP(entry, E, __VA_ARGS__)))
#define TIFFIN_ENUM_FOR_EACH_STEP(entry, E, first, ...) \
    entry(E, first) __VA_OPT__(TIFFIN_ENUM_FOR_EACH_AGAIN TIFFIN_ENUM_PARENS(entry, E, __VA_ARGS__))
#define TIFFIN_ENUM_FOR_EACH_AGAIN() TIFFIN_ENUM_FOR_EACH_STEP
#define TIFFIN_ENUM_NAME_ENTRY(E, value) EnumName{static_cast<int>(E::value), #value},
#define TIFFIN_ENUM_TEXT_ENTRY(E, pair) TIFFIN_ENUM_TEXT_ENTRY_OF(E, TIFFIN_ENUM_UNPAIR pair)
#define TIFFIN_ENUM_UNPAIR(value, text) value, text
#define TIFFIN_ENUM_TEXT_ENTRY_OF(...) TIFFIN_ENUM_TEXT_ENTRY_2(__VA_ARGS__)
#define TIFFIN_ENUM_TEXT_ENTRY_2(E, value, text) EnumName{static_cast<int>(E::value), text},

// Values named as they are spelt: TIFFIN_ENUM_NAMES(LunchBoxState, none, StartClosed, Open).
#define TIFFIN_ENUM_NAMES(E, ...)                                                                                \
    inline constexpr EnumName kEnumNames_##E[] = {TIFFIN_ENUM_FOR_EACH(TIFFIN_ENUM_NAME_ENTRY, E, __VA_ARGS__)}; \
    constexpr EnumNameTable EnumNamesOf(E) { return kEnumNames_##E; }

// Values with texts of their own: TIFFIN_ENUM_TEXTS(AdsMode, (Off, "off"), (Instant, "instant")).
#define TIFFIN_ENUM_TEXTS(E, ...)                                                                                \
    inline constexpr EnumName kEnumNames_##E[] = {TIFFIN_ENUM_FOR_EACH(TIFFIN_ENUM_TEXT_ENTRY, E, __VA_ARGS__)}; \
    constexpr EnumNameTable EnumNamesOf(E) { return kEnumNames_##E; }
