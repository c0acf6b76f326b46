/*
 * A background thread polls the display connection and hands the pump to the main loop once per
 * wake-up. watching_ passes the turn between the threads: watch() clears it before posting,
 * rearm() sets it again once the pump has read. The destructor both notifies armed_ and signals
 * stop_, since the thread may be waiting on the condition variable or inside poll.
 */
#include "platform/ui/window/DisplayWatch.h"

#include "platform/foundation/MainLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::window {

namespace {
void signal(int descriptor) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(descriptor, &one, sizeof one);
}
}  // namespace

// thread_ is declared last in the class, so it starts only after the descriptors, the mutex and
// the flags it uses are initialised.
DisplayWatch::DisplayWatch(int connection, std::function<void()> pump)
    : connection_(connection),
      pump_(std::move(pump)),
      stop_(::eventfd(0, EFD_CLOEXEC)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { watch(); }) {}

DisplayWatch::~DisplayWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    armed_.notify_all();
    signal(stop_);
    thread_.join();
    ::close(stop_);
    ::close(wake_);
}

void DisplayWatch::rearm() {
    {
        std::lock_guard lock(mutex_);
        watching_ = true;
    }
    armed_.notify_all();
}

void DisplayWatch::watch() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            armed_.wait(lock, [this] { return watching_ || stopping_; });
            if (stopping_) return;
        }
        pollfd descriptors[2] = {{connection_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(descriptors, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (descriptors[1].revents != 0) return;
        if (descriptors[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The display is gone: one last pump hears it, and nothing more is watched.
            MainLoop::shared().post(pump_);
            signal(wake_);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // Cleared before the post: done afterwards, it could overwrite the rearm() of a quick
            // pump and leave the thread waiting.
            watching_ = false;
        }
        MainLoop::shared().post(pump_);
        signal(wake_);
    }
}

}  // namespace platform::window
