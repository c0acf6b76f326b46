/*
 * Lets threads wait for a condition that others change, without holding a lock while the condition
 * is read. Each change raises a generation number; waitUntil notes the number, tests the
 * condition, and sleeps only while the number stays the same. The stop flag ends the loop whatever
 * the condition says.
 */
#include "servicecore/source/CoreSignal.h"

void CoreSignal::notify() {
    // A waiter counts itself before it reads the condition, so a change made
    // before this read is seen by every wait that this read misses.
    if (waiters_.load() == 0) return;
    {
        platform::MutexLock lock(lock_);
        ++generation_;
    }
    changed_.notify_all();
}

void CoreSignal::stop() {
    // Set before the generation rises, so that a waiter woken by the new number already sees the
    // flag.
    stopped_ = true;
    {
        platform::MutexLock lock(lock_);
        ++generation_;
    }
    changed_.notify_all();
}

std::uint64_t CoreSignal::generation() {
    platform::MutexLock lock(lock_);
    return generation_;
}

bool CoreSignal::waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ++waiters_;
    bool result = false;
    for (;;) {
        // Must be read before the condition: a change between the test and the sleep then makes
        // the number differ from seen, and waitForChange returns at once instead of sleeping
        // through it.
        const std::uint64_t seen = generation();
        if (stopped_.load()) break;
        if (ready()) {
            result = true;
            break;
        }
        if (!waitForChange(seen, deadline)) break;
    }
    --waiters_;
    return result;
}

bool CoreSignal::waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) {
    platform::UniqueLock lock(lock_);
    while (generation_ == seen) {
        if (changed_.wait_until(lock.native(), deadline) == std::cv_status::timeout) return generation_ != seen;
    }
    return true;
}

bool CoreSignal::pause(std::chrono::milliseconds limit) {
    // The condition never holds, so a notify only starts another round towards the same deadline.
    waitUntil(limit, [] { return false; });
    return !stopped_.load();
}
