/*
 * Alternates settling and testing until success or the deadline, pausing briefly between rounds.
 */
#include "tests/support/app/SettleUntil.h"

#include <chrono>
#include <thread>

namespace testsupport {

bool settleUntil(platform::ScreenDriver& driver, const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        driver.settle();
        if (condition()) return true;
        // The deadline is tested after the condition, so even a zero time-out gives one full
        // round.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace testsupport
