#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::atomic<LogLevel> g_level{LogLevel::Info};
std::mutex g_mutex;
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::setLevel(LogLevel level) { g_level = level; }
LogLevel Log::level() { return g_level; }

void Log::setSink(Sink s) {
    std::lock_guard lock(g_mutex);
    sink() = std::move(s);
}

void Log::write(LogLevel level, std::string_view message) {
    if (level < g_level.load()) return;
    std::lock_guard lock(g_mutex);
    if (sink()) {
        sink()(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace platform
