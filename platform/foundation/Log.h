#pragma once
// The one logger of the application and the client library's application side.
// Lines go to standard error unless a sink is set (tests capture them).

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void setLevel(LogLevel level);
    static LogLevel level();
    // Replaces the output; an empty sink restores standard error.
    static void setSink(Sink sink);

    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
};

}  // namespace platform
