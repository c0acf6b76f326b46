#pragma once
// Runs the shared main loop on the real clock until the condition holds or
// the time-out ends, for tests whose work crosses real network I/O. The
// loop waits for tasks instead of spinning; the condition is checked after
// every few milliseconds. Returns whether the condition held.

#include <functional>

namespace testsupport {

bool runMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds = 5);

}  // namespace testsupport
