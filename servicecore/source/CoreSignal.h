#pragma once
// The wake-up of the core's steps that wait for other parts of the core: a
// download of the server address list waits before it retries, and waits for
// the requests in flight before the connection moves. A step waits until its
// condition holds, the core stops, or its time is up; whatever may change
// such a condition (the request manager's progress, the connection state,
// the stop) notifies the signal.
//
// Thread rule: any thread notifies, and a notify costs one atomic read while
// nothing waits. Waits run only on the file client's transfer threads, never
// on a thread whose work would make the condition true. The condition is
// read without the signal's lock held, so it may take any other lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>

#include "platform/foundation/ThreadAnnotations.h"

class CoreSignal {
public:
    void notify() EXCLUDES(lock_);
    // Ends every wait, now and later.
    void stop() EXCLUDES(lock_);
    bool stopped() const { return stopped_.load(); }
    // True once ready() holds; false when the core stopped or the time ran
    // out first.
    bool waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& ready) EXCLUDES(lock_);
    // Waits out the time unless the core stops first: false when it stopped.
    bool pause(std::chrono::milliseconds limit);

private:
    std::uint64_t generation() EXCLUDES(lock_);
    // False when the deadline passed without a change since seen.
    bool waitForChange(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) EXCLUDES(lock_);

    platform::Mutex lock_;
    std::condition_variable changed_;
    std::uint64_t generation_ GUARDED_BY(lock_) = 0;
    std::atomic<int> waiters_{0};
    std::atomic<bool> stopped_{false};
};
