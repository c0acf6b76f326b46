/*
 * Reads std::chrono::steady_clock, whose epoch is unspecified: only differences between two values
 * mean anything.
 */
#include "SteadyClock.h"

#include <chrono>

namespace platform {

std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
