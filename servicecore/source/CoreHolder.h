#pragma once
// Holds the flat interface's one core object. Every call of the flat
// interface holds the core for its whole duration, so that unInitialize on
// another thread never frees it under the call: taking the core away waits
// until no call holds it, and calls that start afterwards find none.

#include <condition_variable>
#include <memory>

#include "platform/foundation/ThreadAnnotations.h"

class DravikCore;

class CoreHolder {
public:
    // The core for the duration of one call; null while there is none.
    class Call {
    public:
        explicit Call(CoreHolder& holder);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        explicit operator bool() const { return core_ != nullptr; }
        DravikCore* operator->() const { return core_; }
        DravikCore* get() const { return core_; }

    private:
        CoreHolder& holder_;
        DravikCore* core_;
    };

    // False (and the core destroyed) when one is held already.
    bool install(std::unique_ptr<DravikCore> core);
    // The core, once no call holds it any more; null when there is none.
    std::unique_ptr<DravikCore> remove();
    bool holds() const;

private:
    DravikCore* enter();
    void leave(DravikCore* core);

    mutable platform::Mutex lock_;
    std::condition_variable released_;
    std::unique_ptr<DravikCore> core_ GUARDED_BY(lock_);
    int calls_ GUARDED_BY(lock_) = 0;
};
