#pragma once
// The numbers a value may take: a closed range, or one open at its low end ("above 0"). Asset
// readers declare one with each number they read, component fields included:
//   v.Field("speed", speed, Range{0, 100});
// Non-finite numbers are never in range, and no range reaches beyond +-1e30.
#include <cmath>
#include <cstdio>
#include <string>

struct Range {
    double lo = -1e30, hi = 1e30;
    bool loOpen = false;  // lo itself is out of range

    constexpr bool Contains(double v) const { return v == v && (loOpen ? v > lo : v >= lo) && v <= hi; }
    // "from 0 to 4", "above 0 up to 4"
    std::string Describe() const { return (loOpen ? "above " : "from ") + Format(lo) + (loOpen ? " up to " : " to ") + Format(hi); }
    // "%g" of a number, as messages show it.
    static std::string Format(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

// Ranges many fields share.
inline constexpr Range kAnyNumber{};
inline constexpr Range kNonNegative{0, 1e30};
inline constexpr Range kPositive{0, 1e30, true};
inline constexpr Range kUnit{0, 1};  // fractions, volumes, alphas
inline constexpr Range kSeconds{0, 3600};  // delays, durations, lifetimes
inline constexpr Range kPitch{0, 4, true};  // sound pitch factors
inline constexpr Range kFieldOfViewDegrees{1, 179};
