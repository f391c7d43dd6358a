#pragma once
// The trace: one JSON object per line, written as things happen, for tests and replays.
// Off by default; every entry point starts with a single branch on Enabled().
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/compat.h"
#include "platform/enum_names.h"

class Trace {
public:
    // Opens FILE for writing (truncating). Returns false and leaves the trace off on failure.
    static bool Open(const std::string& path);
    // Writes what is buffered and closes the file. False (and `why`, the system's reason) when any
    // line since Open could not be written: a trace with holes is no trace.
    static bool Close(std::string* why = nullptr);
    static bool Enabled() { return s_enabled; }
    // Whether a line could not be written to the file (a full disk, say); the run should end.
    static bool Failed() { return !s_writeError.empty(); }

    // Called by the engine at the start of each frame so that lines carry frame and game time.
    static void SetClock(int64_t frame, double time) {
        s_frame = frame;
        s_time = time;
    }

    static void EventLine(std::string_view name, std::string_view argsJson);
    static void LogLine(std::string_view level, std::string_view text);
    static void StoreLine(std::string_view key, int value);
    static void SceneLine(std::string_view what, std::string_view name, int buildIndex);

    // Test hook: collect lines in memory instead of (or as well as) a file.
    static void CaptureToString(std::string* sink);

    // While one lives, nothing is traced: what a front end says of this machine's devices (no
    // sound card, no font) is no part of the run, and a replay elsewhere must not differ by it.
    class Quiet {
    public:
        Quiet() : m_was(s_enabled) { s_enabled = false; }
        ~Quiet() { s_enabled = m_was; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        bool m_was;
    };

private:
    static void Emit(std::string_view kind, const std::string& body);
    static inline bool s_enabled = false;
    static inline std::string s_writeError;  // the first failed write's reason
    static inline int64_t s_frame = 0;
    static inline double s_time = 0.0;
};

// --- formatting of event payloads -------------------------------------------------------------

namespace trace_detail {
void AppendJsonString(std::string& out, std::string_view s);

inline void AppendFloat(std::string& out, double v, bool single) {
    char buf[64];
    auto res = single ? compat::to_chars(buf, buf + sizeof buf, static_cast<float>(v)) : compat::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}
}  // namespace trace_detail

// Objects that know how to name themselves in the trace (components: their object's path).
struct TraceNameable {
    virtual ~TraceNameable() = default;
    virtual std::string TraceName() const = 0;
};

template <class T>
void AppendTraceValue(std::string& out, const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_enum_v<U>) {
        trace_detail::AppendJsonString(out, ToString(v));
    } else if constexpr (std::is_floating_point_v<U>) {
        trace_detail::AppendFloat(out, v, std::is_same_v<U, float>);
    } else if constexpr (std::is_integral_v<U>) {
        out += std::to_string(v);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        trace_detail::AppendJsonString(out, std::string_view(v));
    } else if constexpr (std::is_same_v<U, glm::vec3>) {
        out += '[';
        for (int i = 0; i < 3; ++i) {
            if (i) out += ',';
            trace_detail::AppendFloat(out, v[i], true);
        }
        out += ']';
    } else if constexpr (std::is_same_v<U, glm::vec2>) {
        out += '[';
        for (int i = 0; i < 2; ++i) {
            if (i) out += ',';
            trace_detail::AppendFloat(out, v[i], true);
        }
        out += ']';
    } else if constexpr (std::is_same_v<U, glm::quat>) {
        const float c[4] = {v.x, v.y, v.z, v.w};
        out += '[';
        for (int i = 0; i < 4; ++i) {
            if (i) out += ',';
            trace_detail::AppendFloat(out, c[i], true);
        }
        out += ']';
    } else if constexpr (std::is_pointer_v<U>) {
        if (v == nullptr) {
            out += "null";
        } else {
            trace_detail::AppendJsonString(out, static_cast<const TraceNameable*>(v)->TraceName());
        }
    } else {
        static_assert(sizeof(U) == 0, "no trace form for this payload type");
    }
}

template <class... Args>
std::string TraceArgs(const Args&... args) {
    std::string out = "[";
    bool first = true;
    ((out += first ? "" : ",", first = false, AppendTraceValue(out, args)), ...);
    out += ']';
    return out;
}
