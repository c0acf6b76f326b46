/*
 * Formats printf-style engine messages on the stack for the trace function.
 */
#include "media/EngineTrace.h"

#include <cstdarg>
#include <cstdio>

void writeTrace(const EngineTrace& trace, int level, const char* format, ...) {
    if (!trace) return;
    char line[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut, still null-terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trace(level, line);
}
