#include "tcp/exosip/source/transport_log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {
std::mutex g_logLock;
std::shared_ptr<const TransportLogLine> g_log;
}  // namespace

void transport_set_log(TransportLogLine log) {
    auto next = log ? std::make_shared<const TransportLogLine>(std::move(log)) : nullptr;
    std::lock_guard lock(g_logLock);
    g_log = std::move(next);
}

void transport_log(const char* file, int line, const char* format, ...) {
    std::shared_ptr<const TransportLogLine> log;
    {
        std::lock_guard lock(g_logLock);
        log = g_log;
    }
    if (!log) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    (*log)(file, line, text);
}
