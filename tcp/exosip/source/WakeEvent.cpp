#include "tcp/exosip/source/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdint>

std::shared_ptr<WakeEvent> WakeEvent::create() {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::shared_ptr<WakeEvent>(new WakeEvent(fd));
}

WakeEvent::~WakeEvent() { ::close(fd_); }

void WakeEvent::wake() {
    std::uint64_t one = 1;
    // The counter cannot overflow in practice; a failed write still leaves
    // the earlier wake-ups pending.
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeEvent::drain() {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
}

void WakeSignal::wake() {
    bool sleeper;
    {
        platform::MutexLock lock(lock_);
        signalled_ = true;
        sleeper = waiting_;
    }
    if (sleeper) woken_.notify_one();
}

int WakeSignal::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    platform::UniqueLock lock(lock_);
    waiting_ = true;
    while (!signalled_ && timeoutMs != 0) {
        if (timeoutMs < 0) {
            woken_.wait(lock.native());
        } else if (woken_.wait_until(lock.native(), deadline) == std::cv_status::timeout) {
            break;
        }
    }
    waiting_ = false;
    const bool woken = signalled_;
    signalled_ = false;
    return woken ? 1 : 0;
}

int pollTimeoutMs(long seconds, long microseconds) {
    if (seconds == -1 || microseconds == -1) return -1;
    long long ms = static_cast<long long>(seconds) * 1000 + microseconds / 1000;
    if (ms < 0) return 0;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
