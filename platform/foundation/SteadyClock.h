#pragma once
// Milliseconds of the monotonic clock, for timeouts, idle limits and media
// timestamps that must not jump with the wall clock. The main loop's virtual
// clock does not move it: code that tests drive on the virtual clock asks
// MainLoop::now() instead.

#include <cstdint>

namespace platform {

std::int64_t steadyMs();

}  // namespace platform
