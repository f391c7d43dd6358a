/*
 * Lets a test check what was logged. The constructor registers a listener that stores each line,
 * the queries filter the stored lines by type and text, and the destructor removes the listener.
 */
#pragma once
// Collects every log line written while it lives.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

class LogCapture {
public:
    struct Line {
        LogType type;
        std::string message;
        std::string stackTrace;
    };

    LogCapture() {
        Log::AddListener(this, [this](const std::string& m, const std::string& s, LogType t) { lines.push_back({t, m, s}); });
    }
    ~LogCapture() { Log::RemoveListener(this); }
    // The listener is registered under this address and its lambda holds the same pointer, so a
    // copy would not be registered itself and would remove nothing of its own.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Messages of one type that start with `prefix`, in order.
    std::vector<std::string> Messages(LogType type, std::string_view prefix = {}) const {
        // With the default empty prefix every message of the type matches.
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.type == type && std::string_view(l.message).starts_with(prefix)) out.push_back(l.message);
        return out;
    }
    bool Has(LogType type, std::string_view message) const {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.type == type && l.message == message; });
    }

    std::vector<Line> lines;
};
