#pragma once
// The one logger of the application and the client library's application side.
// Lines go to standard error until a file is set; with a file they go there,
// with their time, and to standard error only when asked (the application's
// --verbose), so that they never print into the terminal screen. A sink
// replaces both (tests capture the lines).

#include <cstdint>
#include <filesystem>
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
    // Replaces the output; an empty sink restores the file and standard error.
    static void setSink(Sink sink);
    // Appends the lines to the file (created with mode 0600; a file grown
    // past maxFileBytes is kept as PATH.1 and a new one begun when it is
    // opened); an empty path closes it. False when the file cannot be opened:
    // the lines then go to standard error.
    static bool setFile(const std::filesystem::path& path);
    static constexpr std::uintmax_t maxFileBytes = 4 * 1024 * 1024;
    // Whether the lines also go to standard error while a file is set.
    static void setStandardError(bool enabled);

    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
};

}  // namespace platform
