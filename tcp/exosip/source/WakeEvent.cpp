/*
 * Wakes threads through two kernel objects: an eventfd that can sit in a poll set, and a futex
 * word for a thread that waits on nothing else. The signal's state moves from idle to sleeping in
 * wait and to signalled in wake, and wait puts it back to idle before it returns.
 */
#include "tcp/exosip/source/WakeEvent.h"

#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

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

// One read takes the whole eventfd counter and resets it, so three wake-ups need one drain. With
// the counter at zero the non-blocking read returns at once.
void WakeEvent::drain() {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
}

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the state itself");

void WakeSignal::wake() {
    if (state_.exchange(kSignalled) == kSleeping) {
        syscall(SYS_futex, &state_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

int WakeSignal::wait(int timeoutMs) {
    int seen = kSignalled;
    // On failure the exchange stores the state it found, kIdle, in seen; the exchange below
    // expects that value.
    if (state_.compare_exchange_strong(seen, kIdle)) return 1;
    if (timeoutMs == 0) return 0;
    // Only this thread leaves kIdle for kSleeping; a wake-up in between
    // leaves kSignalled, which ends the wait at once.
    if (!state_.compare_exchange_strong(seen, kSleeping)) {
        state_ = kIdle;
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        timespec left{};
        if (timeoutMs > 0) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (ns > 0) {
                // For 1500 ms left this gives 1 s and 500000000 ns.
                left.tv_sec = static_cast<time_t>(ns / 1000000000);
                left.tv_nsec = static_cast<long>(ns % 1000000000);
            }
        }
        if (timeoutMs < 0 || left.tv_sec > 0 || left.tv_nsec > 0) {
            // Returns at once when the state is no longer kSleeping.
            syscall(SYS_futex, &state_, FUTEX_WAIT_PRIVATE, kSleeping, timeoutMs < 0 ? nullptr : &left, nullptr, 0);
        }
        // A failed exchange overwrote seen, so it is set again each round.
        seen = kSignalled;
        if (state_.compare_exchange_strong(seen, kIdle)) return 1;
        if (timeoutMs > 0 && Clock::now() >= deadline) {
            seen = kSleeping;
            if (state_.compare_exchange_strong(seen, kIdle)) return 0;
            state_ = kIdle;  // woken just now
            return 1;
        }
    }
}

int pollTimeoutMs(long seconds, long microseconds) {
    if (seconds == -1 || microseconds == -1) return -1;
    // 2 s and 500000 us give 2500; 999 us alone round down to 0.
    long long ms = static_cast<long long>(seconds) * 1000 + microseconds / 1000;
    if (ms < 0) return 0;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
