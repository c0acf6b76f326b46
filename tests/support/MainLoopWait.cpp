/*
 * Drives the shared main loop and asks the condition from a repeating task, which stops the loop
 * once it holds or the deadline has passed.
 */
#include "tests/support/MainLoopWait.h"

#include "platform/foundation/MainLoop.h"

namespace testsupport {

bool runMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    auto& loop = platform::MainLoop::shared();
    loop.runUntilIdle();
    if (condition()) return true;
    const double deadline = loop.now() + timeoutSeconds;
    bool met = false;
    auto check = loop.scheduleRepeating(0.002, [&] {
        met = condition();
        if (met || loop.now() >= deadline) loop.stop();
    });
    loop.run();
    check.invalidate();
    loop.runUntilIdle();
    // After a time-out, the idle run just before may still have met the condition.
    return met || condition();
}

}  // namespace testsupport
