/*
 * Gives the system clock's time in seconds with their fraction, unless a test has fixed a time;
 * g_mutex guards that fixed time, which all threads share.
 */
#include "platform/foundation/NSDate.h"

#include <chrono>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::optional<NSDate> g_fixedNow;
}  // namespace

NSDate NSDate::date() {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixedNow) return *g_fixedNow;
    }
    using namespace std::chrono;
    return NSDate(duration<double>(system_clock::now().time_since_epoch()).count());
}

void NSDate::setNowForTesting(std::optional<NSDate> now) {
    std::lock_guard lock(g_mutex);
    g_fixedNow = now;
}

}  // namespace platform
