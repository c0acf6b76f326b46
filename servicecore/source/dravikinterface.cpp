/*
 * Formats trace lines, hands them to the logger, a callback and a file, and wraps the platform's
 * base64 encoder. The trace functions share one state object: an atomic flag lets a disabled trace
 * return without locking, while a mutex guards the path, file and callback. Switching on stores
 * the path before opening the file; switching off lowers the flag, then closes the file.
 */
#include "servicecore/source/dravikinterface.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace {

struct TraceState {
    platform::Mutex lock;
    std::atomic<bool> enabled{false};
    std::string path GUARDED_BY(lock);
    std::FILE* file GUARDED_BY(lock) = nullptr;
    TraceLogCallback callback GUARDED_BY(lock);
};

// Never destroyed: the core's threads may still write a line while the
// process exits.
TraceState& state() {
    static TraceState& s = *new TraceState;
    return s;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void openLocked(TraceState& s) REQUIRES(s.lock) {
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (s.path.empty()) return;
    // Append mode keeps earlier lines; the fallback truncates. If both fail, file stays null and
    // lines still reach the logger and the callback.
    s.file = std::fopen(s.path.c_str(), "ab");
    if (!s.file) s.file = std::fopen(s.path.c_str(), "wb");
}

}  // namespace

void trace_printf(const char* file, int line, const char* format, ...) {
    TraceState& s = state();
    if (!s.enabled.load()) return;

    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return;

    char text[2048];
    int prefix =
        std::snprintf(text, sizeof text, "%02d%02d %02d:%02d:%02d %03d <%s:%-4i> ", local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, millis, baseName(file ? file : ""), line);
    if (prefix < 0) return;
    // snprintf returns the length it wanted, which a long file name can push past the buffer.
    // Without this check the remaining size below would wrap around to a huge value.
    if (static_cast<std::size_t>(prefix) < sizeof text - 1) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text + prefix, sizeof text - static_cast<std::size_t>(prefix), format, args);
        va_end(args);
    }

    // Taken only after formatting, so threads wait for each other just while the line is handed
    // out.
    platform::MutexLock lock(s.lock);
    platform::Log::debug(text);
    if (s.callback) s.callback(0, text);
    if (s.file) {
        std::fprintf(s.file, "%s\n", text);
        std::fflush(s.file);
    }
}

bool trace_enabled() { return state().enabled.load(); }

void trace_set_flag(bool enabled, const std::string& path) {
    TraceState& s = state();
    if (enabled) {
        {
            // The inner scope releases the lock before trace_file_open takes it itself.
            platform::MutexLock lock(s.lock);
            s.path = path.substr(0, 512);
            s.enabled = true;
        }
        trace_file_open();
    } else {
        // Lowered first so that new lines stop. A thread already past the flag check either writes
        // before the close or finds file null under the lock.
        s.enabled = false;
        trace_file_close();
    }
}

void trace_file_open() {
    TraceState& s = state();
    platform::MutexLock lock(s.lock);
    if (!s.enabled.load()) return;
    openLocked(s);
}

void trace_file_close() {
    TraceState& s = state();
    platform::MutexLock lock(s.lock);
    // With the path forgotten, trace_file_open opens nothing until trace_set_flag supplies a path
    // again.
    s.path.clear();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void trace_set_log_callback(TraceLogCallback callback) {
    TraceState& s = state();
    platform::MutexLock lock(s.lock);
    s.callback = std::move(callback);
}

// Each started group of three bytes takes four characters, plus one for the NUL: 4 bytes need (4 +
// 2) / 3 * 4 + 1 = 9.
int base64_encode_len(int n) { return (n + 2) / 3 * 4 + 1; }

int base64_encode(char* out, const std::uint8_t* in, int length) {
    std::string text = platform::base64Encode(
        std::string_view(reinterpret_cast<const char*>(in), length > 0 ? static_cast<std::size_t>(length) : 0));
    // The caller's buffer must have the room base64_encode_len gives. The extra byte copies the
    // NUL; a length of zero or less is encoded as empty input.
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size() + 1);
}

std::string base64_text(const std::string& bytes) { return platform::base64Encode(bytes); }
