#pragma once
// The clock of the call timers, in milliseconds. The service core runs on
// SteadyCallClock; tests give their cores a ManualCallClock and move it, so
// that timers of 35, 60 and 70 seconds run out without waiting. The call
// event thread watches the clock so that a jump wakes it.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/foundation/ThreadAnnotations.h"

class CallClock {
public:
    virtual ~CallClock() = default;
    virtual std::int64_t nowMs() const = 0;
    // Runs moved whenever the clock jumps; a clock that moves by itself
    // never calls it. The token ends the watch.
    virtual int watch(std::function<void()> moved) = 0;
    virtual void unwatch(int token) = 0;
};

class SteadyCallClock : public CallClock {
public:
    std::int64_t nowMs() const override;
    int watch(std::function<void()>) override { return 0; }
    void unwatch(int) override {}
};

class ManualCallClock : public CallClock {
public:
    explicit ManualCallClock(std::int64_t startMs = 1000000) : nowMs_(startMs) {}

    std::int64_t nowMs() const override;
    int watch(std::function<void()> moved) override;
    void unwatch(int token) override;
    // Moves the clock forward and wakes the watchers.
    void advance(std::int64_t milliseconds);

private:
    mutable platform::Mutex lock_;
    std::int64_t nowMs_ GUARDED_BY(lock_);
    int nextToken_ GUARDED_BY(lock_) = 1;
    std::map<int, std::function<void()>> watchers_ GUARDED_BY(lock_);
};
