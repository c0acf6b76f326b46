/*
 * Keeps each closure in a slot shared by the timer and the returned handle; whichever empties it
 * first decides whether the closure runs.
 */
#include "app/ui/DelayedTask.h"

#include "platform/foundation/MainLoop.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct PendingRun {
    std::mutex mutex;
    std::function<void()> task;
};

}  // namespace

DelayedTask delay(double seconds, std::function<void()> task) {
    auto pending = std::make_shared<PendingRun>();
    pending->task = std::move(task);
    DelayedTask handle = [pending](bool cancel) {
        std::function<void()> run;
        {
            std::lock_guard lock(pending->mutex);
            // Moved out under the lock but posted or destroyed after it, so a closure's destructor
            // may call the handle without deadlock.
            run = std::exchange(pending->task, nullptr);
        }
        if (run && !cancel) platform::MainLoop::shared().post(std::move(run));
    };
    const double due = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    platform::MainLoop::shared().postAfter(due, [handle] { handle(false); });
    return handle;
}
