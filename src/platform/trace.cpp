/*
 * Writes a trace as one JSON object per line, to a file, to a string in memory, or to both at
 * once. Each typed line method returns early while tracing is off, otherwise builds the members of
 * its record and passes them to Emit, which adds frame, time and kind. Write errors don't
 * interrupt the caller: the first one is kept until Close reports it.
 */
#include "platform/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace {
std::FILE* g_file = nullptr;
std::string* g_sink = nullptr;
}  // namespace

namespace trace_detail {
// Invalid UTF-8 is replaced rather than making dump throw, and line breaks come out escaped, so a
// record stays on one line.
void AppendJsonString(std::string& out, std::string_view s) {
    out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace trace_detail

bool Trace::Open(const std::string& path) {
    Close();
    s_writeError.clear();
    g_file = std::fopen(path.c_str(), "w");
    s_enabled = g_file != nullptr || g_sink != nullptr;
    return g_file != nullptr;
}

bool Trace::Close(std::string* why) {
    if (g_file) {
        // Cleared so that an old errno isn't reported; if the stream's error flag is set but errno
        // stays 0, EIO stands in.
        errno = 0;
        const bool flushed = std::fflush(g_file) == 0 && !std::ferror(g_file);
        if (!flushed && s_writeError.empty()) s_writeError = std::strerror(errno ? errno : EIO);
        if (std::fclose(g_file) != 0 && s_writeError.empty()) s_writeError = std::strerror(errno ? errno : EIO);
    }
    g_file = nullptr;
    s_enabled = g_sink != nullptr;
    if (why) *why = s_writeError;
    const bool ok = s_writeError.empty();
    s_writeError.clear();
    return ok;
}

// The string stays the caller's and must outlive the capture; null ends it.
void Trace::CaptureToString(std::string* sink) {
    g_sink = sink;
    s_enabled = g_file != nullptr || g_sink != nullptr;
}

// kind goes in unescaped, and body must be non-empty members without braces: key "Coins", value 5
// at frame 12, time 0.5 gives {"frame":12,"t":0.500,"kind":"store","key":"Coins","value":5}.
void Trace::Emit(std::string_view kind, const std::string& body) {
    char head[96];
    std::snprintf(head, sizeof head, "{\"frame\":%lld,\"t\":%.3f,\"kind\":\"", static_cast<long long>(s_frame), s_time);
    std::string line = head;
    line += kind;
    line += "\",";
    line += body;
    line += "}\n";
    if (g_file && std::fwrite(line.data(), 1, line.size(), g_file) != line.size() && s_writeError.empty())
        s_writeError = std::strerror(errno ? errno : EIO);
    if (g_sink) *g_sink += line;
}

// argsJson is inserted as is, so it must already be valid JSON.
void Trace::EventLine(std::string_view name, std::string_view argsJson) {
    if (!s_enabled) return;
    std::string body = "\"name\":";
    trace_detail::AppendJsonString(body, name);
    body += ",\"args\":";
    body += argsJson;
    Emit("event", body);
}

void Trace::LogLine(std::string_view level, std::string_view text) {
    if (!s_enabled) return;
    std::string body = "\"level\":";
    trace_detail::AppendJsonString(body, level);
    body += ",\"text\":";
    trace_detail::AppendJsonString(body, text);
    Emit("log", body);
}

void Trace::StoreLine(std::string_view key, int value) {
    if (!s_enabled) return;
    std::string body = "\"key\":";
    trace_detail::AppendJsonString(body, key);
    body += ",\"value\":" + std::to_string(value);
    Emit("store", body);
}

void Trace::SceneLine(std::string_view what, std::string_view name, int buildIndex) {
    if (!s_enabled) return;
    std::string body = "\"what\":";
    trace_detail::AppendJsonString(body, what);
    body += ",\"name\":";
    trace_detail::AppendJsonString(body, name);
    body += ",\"index\":" + std::to_string(buildIndex);
    Emit("scene", body);
}
