#pragma once
// Lines of an engine's own trace: a level (1 state, 2 warning, 4 error, 8
// critical, 16 API call, 2048 debug, 4096 information) and a text.

#include <functional>
#include <string_view>

using EngineTrace = std::function<void(int level, std::string_view text)>;

// Writes one printf-style line to the trace; nothing without one.
void writeTrace(const EngineTrace& trace, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
