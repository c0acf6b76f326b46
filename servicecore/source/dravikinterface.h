#pragma once
// The trace log of the service core, its call layer and its protocol code,
// and the base64 encoder of the texts the core sends.
//
// A trace line is "MMDD hh:mm:ss mmm <file:line> " and the caller's text, at
// most 2,047 characters. Lines go to the application's logger, to the log
// callback and, while tracing is on, to the trace file (flushed at once).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

using TraceLogCallback = std::function<void(int level, const char* line)>;

void trace_printf(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define RV_TRACE(...) trace_printf(__FILE__, __LINE__, __VA_ARGS__)

// Switches tracing on (the path is kept and the file opened for appending)
// or off (the file is closed).
void trace_set_flag(bool enabled, const std::string& path);
bool trace_enabled();
void trace_file_open();
void trace_file_close();
// The callback receives every line with level 0 while the trace lock is
// held, so that it sees the lines in the file's order; it must not write
// trace lines itself.
void trace_set_log_callback(TraceLogCallback callback);

// Writes the base64 form of the input and a NUL; returns the bytes written,
// the NUL included.
int base64_encode(char* out, const std::uint8_t* in, int length);
// Room base64_encode needs for n input bytes.
int base64_encode_len(int n);
// The base64 text of the bytes (the text grows with them: no fixed buffer).
std::string base64_text(const std::string& bytes);
