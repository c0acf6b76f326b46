#pragma once
// A function that other code may replace while threads call it: the
// transport's log line, the clock and the name service of the tests. Readers
// take a reference to the function in force and call it without the lock.

#include <memory>

#include "platform/foundation/ThreadAnnotations.h"

template <typename Function>
class HookSlot {
public:
    // An empty function clears the slot.
    void set(Function function) {
        auto next = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
        platform::MutexLock lock(lock_);
        hook_ = std::move(next);
    }
    // The function in force, or null.
    std::shared_ptr<const Function> get() const {
        platform::MutexLock lock(lock_);
        return hook_;
    }

private:
    mutable platform::Mutex lock_;
    std::shared_ptr<const Function> hook_ GUARDED_BY(lock_);
};
