#pragma once
// The media log: while it is on, each line gets the local month, day and
// time in front ("0307 09:05:01 "), is cut to 2,047 bytes, and goes to the
// project's log, to the trace callback and to the media log file. The
// engines' own trace lines join it when their level passes the filter.

#include "media/MediaTypes.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class MediaLog;

// The forwarder of the engines' own trace into the media log: each line that
// passes the engine trace's level filter is written as "%s\n", its level not
// looked at.
class RVMediaTraceCallBack {
public:
    explicit RVMediaTraceCallBack(MediaLog& log) : log_(log) {}
    void Print(int level, std::string_view text);

private:
    MediaLog& log_;
};

class MediaLog {
public:
    static constexpr const char* kDefaultPath = "./mediaConsole.log";
    static constexpr std::size_t kLineBytes = 2048;
    // State information, warnings, errors, critical errors and API calls.
    static constexpr int kEngineTraceFilter = 1 | 2 | 4 | 8 | 16;

    using LocalTime = std::function<std::optional<std::tm>()>;

    MediaLog();
    ~MediaLog();
    MediaLog(const MediaLog&) = delete;
    MediaLog& operator=(const MediaLog&) = delete;

    // Switches the log on. A path or callback given replaces the kept one; a
    // file already open stays in use until stop().
    void start(const char* path, MediaTraceCallback callback);
    // Switches the log off and closes the file; safe while lines are written.
    void stop();
    bool enabled() const { return enabled_.load(); }

    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line of an engine's own trace, handed to the trace forwarder when
    // its level passes the filter.
    void engineTrace(int level, std::string_view text);

    // Tests: the clock that gives the local time of each line.
    void setLocalTime(LocalTime localTime);

private:
    void writeLine(const char* line);

    std::atomic<bool> enabled_{false};
    std::atomic<int> engineFilter_{0};
    RVMediaTraceCallBack traceCallBack_{*this};
    mutable platform::Mutex mutex_;
    std::string path_ GUARDED_BY(mutex_) = kDefaultPath;
    std::FILE* file_ GUARDED_BY(mutex_) = nullptr;
    MediaTraceCallback callback_ GUARDED_BY(mutex_);
    LocalTime localTime_ GUARDED_BY(mutex_);
};
