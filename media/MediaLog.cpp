/*
 * Stamps each line with the local time and hands it to the project's log, the callback and the
 * file. print() formats and writeLine() distributes; engineTrace() feeds filtered engine lines
 * into the same path. The mutex guards the file, callback, path and clock, while the on/off flag
 * and the filter are atomics that can be read without it.
 */
#include "media/MediaLog.h"

#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstring>

namespace {
std::optional<std::tm> systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return std::nullopt;
    return local;
}
}  // namespace

MediaLog::MediaLog() : localTime_(systemLocalTime) {}

MediaLog::~MediaLog() { stop(); }

void MediaLog::start(const char* path, MediaTraceCallback callback) {
    platform::MutexLock lock(mutex_);
    if (callback) callback_ = std::move(callback);
    if (path) path_ = path;
    enabled_ = true;
    engineFilter_ = kEngineTraceFilter;
    if (file_) return;
    // Append mode keeps the lines of earlier runs; if that fails, a fresh file is tried. With
    // neither, the log is still on and lines reach the other two targets.
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) file_ = std::fopen(path_.c_str(), "wb");
}

void MediaLog::stop() {
    platform::MutexLock lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    enabled_ = false;
}

void MediaLog::setLocalTime(LocalTime localTime) {
    platform::MutexLock lock(mutex_);
    localTime_ = localTime ? std::move(localTime) : LocalTime(systemLocalTime);
}

void MediaLog::print(const char* format, ...) {
    if (!enabled_) return;
    std::optional<std::tm> now;
    {
        platform::MutexLock lock(mutex_);
        now = localTime_();
    }
    if (!now) return;
    char line[kLineBytes] = {};
    const int prefix = std::snprintf(line, sizeof line, "%02d%02d %02d:%02d:%02d ", now->tm_mon + 1, now->tm_mday,
                                     now->tm_hour, now->tm_min, now->tm_sec);
    if (prefix < 0 || static_cast<std::size_t>(prefix) >= sizeof line) return;
    va_list args;
    va_start(args, format);
    // The prefix takes 14 bytes, so 2,034 remain, and vsnprintf keeps the last for the NUL.
    std::vsnprintf(line + prefix, sizeof line - static_cast<std::size_t>(prefix), format, args);
    va_end(args);
    writeLine(line);
}

void RVMediaTraceCallBack::Print(int, std::string_view text) {
    log_.print("%.*s\n", static_cast<int>(text.size()), text.data());
}

void MediaLog::engineTrace(int level, std::string_view text) {
    // A shared bit is enough: level 2 passes 31, while 2048 and 4096 do not. Before the first
    // start() the filter is 0 and nothing passes.
    if ((level & engineFilter_.load()) == 0) return;
    traceCallBack_.Print(level, text);
}

void MediaLog::writeLine(const char* line) {
    std::string_view shown(line);
    while (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
    platform::Log::info(shown);
    MediaTraceCallback callback;
    {
        platform::MutexLock lock(mutex_);
        // Copied so that the callback runs without the mutex and may itself call into the log.
        callback = callback_;
    }
    if (callback) callback(0, line);
    platform::MutexLock lock(mutex_);
    // stop() may have closed the file since print() checked the flag, so both are checked again
    // under the mutex.
    if (!file_ || !enabled_) return;
    std::fputs(line, file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}
