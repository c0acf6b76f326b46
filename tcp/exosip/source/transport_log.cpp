#include "tcp/exosip/source/transport_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "tcp/exosip/source/HookSlot.h"

namespace {
// Never destroyed: a transport thread may still log while the process exits.
HookSlot<TransportLogLine>& hook() {
    static HookSlot<TransportLogLine>& installed = *new HookSlot<TransportLogLine>;
    return installed;
}

std::atomic<bool (*)()> g_gate{nullptr};
}  // namespace

void transport_set_log(TransportLogLine log) { hook().set(std::move(log)); }

void transport_set_log_gate(bool (*wanted)()) { g_gate = wanted; }

void transport_log(const char* file, int line, const char* format, ...) {
    if (bool (*wanted)() = g_gate.load(); wanted && !wanted()) return;
    std::shared_ptr<const TransportLogLine> log = hook().get();
    if (!log) return;
    // At most 2,046 characters: the core adds its line break.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    (*log)(file, line, text);
}
