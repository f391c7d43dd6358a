#pragma once
// The few C++20 library pieces that not every standard library we build with has yet, under one
// name. The desktop builds get the standard's own; the browser build's libc++ 13 lacks <coroutine>
// (it has the same machinery as <experimental/coroutine>), std::bit_cast and the floating-point
// overloads of to_chars and from_chars, which are bridged here once so that no other file asks
// which library it is compiled against.
//
//   compat::coroutine_handle, compat::suspend_always, compat::suspend_never
//   compat::bit_cast<To>(from)
//   compat::to_chars(first, last, value [, chars_format::fixed])   shortest round-trip text
//   compat::from_chars(first, last, value [, chars_format])        integers and floating point
//   compat::kBackgroundLaunch                                     std::async policy for side work
#include <bit>
#include <charconv>
#include <future>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace compat {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace compat
#else
#include <experimental/coroutine>
namespace compat {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace compat
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define TIFFIN_COMPAT_FLOAT_CHARS 1
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#endif

namespace compat {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}
#endif

using std::chars_format;
using std::from_chars;
using std::from_chars_result;
using std::to_chars;
using std::to_chars_result;

#ifdef TIFFIN_COMPAT_FLOAT_CHARS
namespace detail {

template <class T>
T ParseFloat(const char* text) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// The standard's shortest form: the fewest significant digits that read back as the same value,
// in fixed or scientific notation as asked, or else (`general` here) the shorter of the two, fixed
// on a tie.
template <class T>
to_chars_result ShortestChars(char* first, char* last, T value, chars_format format) {
    char text[64];
    if (value != value || value == std::numeric_limits<T>::infinity() || value == -std::numeric_limits<T>::infinity()) {
        std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "", value != value ? "nan" : "inf");
    } else if (value == 0) {
        std::snprintf(text, sizeof text, "%s0", std::signbit(value) ? "-" : "");
    } else {
        // Fewest digits that read back: d.ddde±X with `digits` digits.
        char sci[40];
        for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (ParseFloat<T>(sci) == value) break;
        }
        const char* e = std::strchr(sci, 'e');
        const int exponent = std::atoi(e + 1);
        const bool negative = sci[0] == '-';
        std::string digits;
        for (const char* p = sci + (negative ? 1 : 0); p < e; ++p)
            if (*p != '.') digits += *p;
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        const int count = static_cast<int>(digits.size());

        std::string fixed = negative ? "-" : "";
        if (exponent < 0) {
            fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= count) {
            // A whole number is written with all its digits, as the standard libraries do: the
            // exact value, not the shortest digits padded with zeros (2147483648, not 2147483600).
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
            fixed += whole;
        } else {
            fixed += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
        }
        std::string scientific = negative ? "-" : "";
        scientific += digits.substr(0, 1);
        if (count > 1) scientific += "." + digits.substr(1);
        char exp[8];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        scientific += exp;
        const bool useFixed = format == chars_format::fixed || (format != chars_format::scientific && fixed.size() <= scientific.size());
        const std::string& pick = useFixed ? fixed : scientific;
        std::snprintf(text, sizeof text, "%s", pick.c_str());
    }
    const size_t size = std::strlen(text);
    if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

// The standard's grammar for general format: [-] digits [. digits] [e [±] digits], or inf,
// infinity, nan, nan(chars); no leading '+' or space, no hexadecimal.
template <class T>
from_chars_result ParseChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    auto startsWith = [&](const char* at, const char* word) {
        for (; *word; ++word, ++at)
            if (at >= last || lower(*at) != *word) return false;
        return true;
    };
    const char* end = p;
    if (startsWith(p, "infinity")) end = p + 8;
    else if (startsWith(p, "inf")) end = p + 3;
    else if (startsWith(p, "nan")) {
        end = p + 3;
        if (end < last && *end == '(') {
            const char* q = end + 1;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') end = q + 1;
        }
    } else {
        const char* q = p;
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        while (q < last && isDigit(*q)) ++q;
        bool any = q > p;
        if (q < last && *q == '.') {
            const char* f = q + 1;
            while (f < last && isDigit(*f)) ++f;
            any = any || f > q + 1;
            q = f;
        }
        if (!any) return {first, std::errc::invalid_argument};
        if (q < last && (*q == 'e' || *q == 'E')) {
            const char* x = q + 1;
            if (x < last && (*x == '+' || *x == '-')) ++x;
            const char* d = x;
            while (d < last && isDigit(*d)) ++d;
            if (d > x) q = d;
        }
        end = q;
    }
    if (end == p) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    errno = 0;
    const T parsed = ParseFloat<T>(text.c_str());
    // Too large, or so small that nothing but zero is left: the value is kept, as the standard says.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace detail

// Shortest text; with a format, fixed or scientific (the general format is not bridged).
inline to_chars_result to_chars(char* first, char* last, float value) {
    return detail::ShortestChars(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return detail::ShortestChars(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
    return detail::ShortestChars(first, last, value, format);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return detail::ShortestChars(first, last, value, format);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format = chars_format::general) {
    return detail::ParseChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format = chars_format::general) {
    return detail::ParseChars(first, last, value);
}
#endif

}  // namespace compat

namespace compat {
// The browser build runs on one thread: work meant for a second thread runs when its result is
// asked for instead of failing to start one.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr std::launch kBackgroundLaunch = std::launch::deferred;
#else
inline constexpr std::launch kBackgroundLaunch = std::launch::async;
#endif
}  // namespace compat
