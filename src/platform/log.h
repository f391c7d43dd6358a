#pragma once
// The application log: levelled lines, listeners that see every line, and the trace hook.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"

enum class LogType : int32_t { Debug = 0, Log = 1, Warning = 2, Error = 3, Exception = 4 };
TIFFIN_ENUM_NAMES(LogType, Debug, Log, Warning, Error, Exception)
bool ParseLogLevel(std::string_view text, LogType& out);

class Log {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});
    static void Debug(std::string_view m) { Write(LogType::Debug, m); }
    static void Info(std::string_view m) { Write(LogType::Log, m); }
    static void Warning(std::string_view m) { Write(LogType::Warning, m); }
    static void Error(std::string_view m) { Write(LogType::Error, m); }
    static void Exception(std::string_view m, std::string_view stackTrace = {}) { Write(LogType::Exception, m, stackTrace); }

    // Lines at or above this level are printed to stderr; listeners and the trace see every line.
    static void SetConsoleLevel(LogType level);
    static LogType ConsoleLevel();

    // Listeners are keyed by an owner so that they can be removed again.
    static void AddListener(const void* owner, Listener listener);
    static void RemoveListener(const void* owner);
    static void ClearListeners();

private:
    struct Entry {
        const void* owner;
        Listener fn;
    };
    static std::vector<Entry>& Listeners();
};
