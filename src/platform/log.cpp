/*
 * Sends a log line first to the trace, then to stderr if its level reaches the console threshold,
 * then to the registered listeners. The threshold and the listener list are shared by the whole
 * process.
 */
#include "platform/log.h"

#include <cstdio>

#include "platform/trace.h"

namespace {
LogType g_consoleLevel = LogType::Warning;
}

bool ParseLogLevel(std::string_view text, LogType& out) {
    // The command line's words for the levels, not the levels' own names.
    static constexpr EnumName kWords[] = {{static_cast<int>(LogType::Debug), "debug"},
                                          {static_cast<int>(LogType::Log), "info"},
                                          {static_cast<int>(LogType::Warning), "warning"},
                                          {static_cast<int>(LogType::Error), "error"},
                                          {static_cast<int>(LogType::Exception), "exception"}};
    const std::optional<int> level = ValueIn(kWords, text);
    // An unknown word leaves `out` as it was, so a caller's default survives.
    if (level) out = static_cast<LogType>(*level);
    return level.has_value();
}

std::vector<Log::Entry>& Log::Listeners() {
    static std::vector<Entry> listeners;
    return listeners;
}

void Log::SetConsoleLevel(LogType level) { g_consoleLevel = level; }
LogType Log::ConsoleLevel() { return g_consoleLevel; }

void Log::AddListener(const void* owner, Listener listener) { Listeners().push_back({owner, std::move(listener)}); }

void Log::RemoveListener(const void* owner) {
    auto& list = Listeners();
    // Walks from the back, so an owner registered twice loses its newer listener and keeps the
    // older one.
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (it->owner == owner) {
            list.erase(it);
            return;
        }
    }
}

void Log::ClearListeners() { Listeners().clear(); }

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    Trace::LogLine(ToString(type), message);
    // A string_view need not end in a null character, so its length is passed along.
    if (type >= g_consoleLevel) { std::fprintf(stderr, "[%s] %.*s\n", ToString(type), static_cast<int>(message.size()), message.data()); }
    // Copy so a listener may remove itself while it runs.
    if (Listeners().empty()) return;
    // A listener removed during the loop still gets this line; one added starts with the next.
    const std::vector<Entry> snapshot = Listeners();
    const std::string msg(message), stack(stackTrace);
    for (const Entry& e : snapshot) e.fn(msg, stack, type);
}
