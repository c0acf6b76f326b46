#pragma once
// Runs a closure on the main loop after a number of seconds, unless cancelled
// before. The handle is called with cancel = true to cancel; once the closure
// has run or been cancelled, further calls do nothing. Callable from any thread.

#include <functional>

using DelayedTask = std::function<void(bool cancel)>;

// The closure runs on the main loop one turn after its time, never more than
// once. Negative, infinite or not-a-number delays count as 0.
DelayedTask delay(double seconds, std::function<void()> task);
