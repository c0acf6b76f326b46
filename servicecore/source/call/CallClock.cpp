#include "servicecore/source/call/CallClock.h"

#include <chrono>

std::int64_t SteadyCallClock::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t ManualCallClock::nowMs() const {
    platform::MutexLock lock(lock_);
    return nowMs_;
}

int ManualCallClock::watch(std::function<void()> moved) {
    platform::MutexLock lock(lock_);
    watchers_[nextToken_] = std::move(moved);
    return nextToken_++;
}

void ManualCallClock::unwatch(int token) {
    platform::MutexLock lock(lock_);
    watchers_.erase(token);
}

void ManualCallClock::advance(std::int64_t milliseconds) {
    // The watchers run under the lock, so that none runs after its unwatch;
    // they only wake a thread.
    platform::MutexLock lock(lock_);
    nowMs_ += milliseconds;
    for (auto& [token, moved] : watchers_) moved();
}
