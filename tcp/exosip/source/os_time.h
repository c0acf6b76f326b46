#pragma once
// The clock of the service core and its transport: milliseconds on a
// monotonic clock. Tests replace the source so that time-outs of seconds are
// reached without waiting.

#include <cstdint>
#include <functional>

// Milliseconds of the current clock source.
std::int64_t os_get_time_ms();
// Replaces the clock source; an empty function restores the monotonic clock.
void os_set_clock(std::function<std::int64_t()> source);
void os_usleep(std::int64_t microseconds);
// The local time now as "yyyyMMddHHmmss" and a NUL: out holds at least 15
// bytes.
void os_timestamp_string(char* out);
