/*
 * Counts the calls in progress under one lock, lends each a raw pointer to the owned core, and
 * lets a removal finish only when the count is back at zero.
 */
#include "servicecore/source/CoreHolder.h"

#include "servicecore/source/servicecore.h"

CoreHolder::Call::Call(CoreHolder& holder) : holder_(holder), core_(holder.enter()) {}

CoreHolder::Call::~Call() { holder_.leave(core_); }

DravikCore* CoreHolder::enter() {
    platform::MutexLock lock(lock_);
    if (!core_) return nullptr;
    ++calls_;
    return core_.get();
}

void CoreHolder::leave(DravikCore* core) {
    // A call that found no core was not counted by enter, so it must not lower the count.
    if (!core) return;
    platform::MutexLock lock(lock_);
    if (--calls_ == 0) released_.notify_all();
}

bool CoreHolder::install(std::unique_ptr<DravikCore> core) {
    platform::MutexLock lock(lock_);
    if (core_) return false;
    core_ = std::move(core);
    return true;
}

std::unique_ptr<DravikCore> CoreHolder::remove() {
    platform::UniqueLock lock(lock_);
    // Moved out before the wait, so that new calls find null and cannot prolong it.
    std::unique_ptr<DravikCore> removed = std::move(core_);
    while (calls_ > 0) released_.wait(lock.native());
    return removed;
}

bool CoreHolder::holds() const {
    platform::MutexLock lock(lock_);
    return core_ != nullptr;
}
