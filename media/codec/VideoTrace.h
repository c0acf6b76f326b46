#pragma once
// The video glue's trace: lines tagged with a level, a module ("video
// capture", "video renderer", "video coding") and the module's id. Lines go
// to the logger until a sink is set; the media log installs one to collect
// them, tests install one to read them.

#include <functional>
#include <string>
#include <string_view>

namespace media {

enum class TraceLevel : int {
    StateInfo = 0x0001,
    Warning = 0x0002,
    Error = 0x0004,
    Critical = 0x0008,
    ApiCall = 0x0010,
    Stream = 0x0400,
    Debug = 0x0800,
    Info = 0x1000,
};

enum class TraceModule { VideoCoding, VideoCapture, VideoRenderer };

const char* traceModuleName(TraceModule module);

class VideoTrace {
public:
    using Sink = std::function<void(TraceLevel, TraceModule, int id, std::string_view message)>;

    // Replaces the output; an empty sink restores the logger. Safe from any thread.
    static void setSink(Sink sink);
    static void write(TraceLevel level, TraceModule module, int id, std::string_view message);
    // printf-style formatting, at most 2,048 bytes.
    static void format(TraceLevel level, TraceModule module, int id, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
};

}  // namespace media
