#pragma once
// Log lines of the transport and its TCP layer. They go to the log-line
// callback that the core hands to the transport at start (the core writes
// them to its trace log); without a callback they are dropped.

#include <functional>
#include <string>

using TransportLogLine = std::function<void(const char* file, int line, const std::string& text)>;

void transport_set_log(TransportLogLine log);
// While the gate (when one is set) says no line is wanted, a log line costs
// one call of it: nothing is formatted. The core's gate is its trace switch.
void transport_set_log_gate(bool (*wanted)());
void transport_log(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

#define TL_LOG(...) transport_log(__FILE__, __LINE__, __VA_ARGS__)
