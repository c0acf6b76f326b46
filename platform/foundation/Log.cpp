/*
 * Filters messages by level and writes each as one line to a sink, a file or standard error. One
 * mutex guards the sink, the file and the flag and is held while a line is written, so that lines
 * from several threads do not mix and setFile cannot close a file in use. The level is atomic
 * instead, so a message below it is dropped without taking the lock.
 */
#include "platform/foundation/Log.h"

#include "platform/foundation/ThreadAnnotations.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace platform {

namespace {

struct Output {
    Mutex mutex;
    Log::Sink sink GUARDED_BY(mutex);
    std::FILE* file GUARDED_BY(mutex) = nullptr;
    bool standardError GUARDED_BY(mutex) = false;
};

std::atomic<LogLevel> g_level{LogLevel::Info};

Output& output() {
    // Made on first use, so that logging also works from the constructors of static objects
    // elsewhere.
    static Output o;
    return o;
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

// "2026-03-01 08:30:05.123", local time.
std::string timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part within the second: 1500005 ms leaves 5, printed below as ".005".
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", millis);
    return text;
}

std::FILE* openPrivate(const std::filesystem::path& path) {
    std::error_code error;
    // On failure, such as a file that does not exist yet, file_size returns the largest value, so
    // the error has to be checked as well.
    if (std::filesystem::file_size(path, error) > Log::maxFileBytes && !error) {
        // Replaces an earlier ".1", so one old file is kept.
        std::filesystem::rename(path, path.string() + ".1", error);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    // A failed fdopen leaves the descriptor open and ours to close.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

void Log::setLevel(LogLevel level) { g_level = level; }
LogLevel Log::level() { return g_level; }

void Log::setSink(Sink s) {
    Output& o = output();
    MutexLock lock(o.mutex);
    o.sink = std::move(s);
}

bool Log::setFile(const std::filesystem::path& path) {
    std::FILE* file = path.empty() ? nullptr : openPrivate(path);
    Output& o = output();
    MutexLock lock(o.mutex);
    // The old file is closed even when the new one could not be opened.
    if (o.file) std::fclose(o.file);
    o.file = file;
    return path.empty() || file;
}

void Log::setStandardError(bool enabled) {
    Output& o = output();
    MutexLock lock(o.mutex);
    o.standardError = enabled;
}

void Log::write(LogLevel level, std::string_view message) {
    if (level < g_level.load()) return;
    Output& o = output();
    MutexLock lock(o.mutex);
    if (o.sink) {
        // The sink runs with the mutex held, so it must not log or call the setters itself: it
        // would block on that mutex.
        o.sink(level, message);
        return;
    }
    const int length = static_cast<int>(message.size());
    if (o.file) {
        // A string_view need not end in a null, so the length goes along with the pointer. The
        // flush hands each line to the system at once, so a later crash does not lose it.
        std::fprintf(o.file, "%s [%s] %.*s\n", timestamp().c_str(), levelName(level), length, message.data());
        std::fflush(o.file);
    }
    if (!o.file || o.standardError) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), length, message.data());
}

}  // namespace platform
