/*
 * Sends trace lines to one process-wide destination: the sink when one is set, otherwise the
 * platform logger, with the module name and id put in front. format() builds its text in a fixed
 * buffer and passes it to write(). The sink and its mutex are function-local statics, so tracing
 * also works during static initialisation.
 */
#include "media/codec/VideoTrace.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <cstdarg>
#include <cstdio>

namespace media {

namespace {

platform::Mutex& sinkMutex() {
    static platform::Mutex mutex;
    return mutex;
}

VideoTrace::Sink& currentSink() {
    static VideoTrace::Sink sink;
    return sink;
}

platform::LogLevel logLevel(TraceLevel level) {
    switch (level) {
    case TraceLevel::Error:
    case TraceLevel::Critical: return platform::LogLevel::Error;
    case TraceLevel::Warning: return platform::LogLevel::Warning;
    case TraceLevel::StateInfo:
    case TraceLevel::Info:
    case TraceLevel::ApiCall: return platform::LogLevel::Info;
    default: return platform::LogLevel::Debug;
    }
}

}  // namespace

const char* traceModuleName(TraceModule module) {
    switch (module) {
    case TraceModule::VideoCoding: return "video coding";
    case TraceModule::VideoCapture: return "video capture";
    case TraceModule::VideoRenderer: return "video renderer";
    }
    return "video";
}

void VideoTrace::setSink(Sink sink) {
    platform::MutexLock lock(sinkMutex());
    currentSink() = std::move(sink);
}

void VideoTrace::write(TraceLevel level, TraceModule module, int id, std::string_view message) {
    // The sink is copied under the lock and called after it is released, so a sink may itself
    // trace or call setSink(). A replaced sink can still receive a line that was already under
    // way.
    Sink sink;
    {
        platform::MutexLock lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(level, module, id, message);
        return;
    }
    std::string line = std::string(traceModuleName(module)) + "[" + std::to_string(id) + "]: ";
    line.append(message);
    platform::Log::write(logLevel(level), line);
}

void VideoTrace::format(TraceLevel level, TraceModule module, int id, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2,047 characters plus the terminating null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write(level, module, id, text);
}

}  // namespace media
