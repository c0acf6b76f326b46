/*
 * Guards one deque with one mutex: each method holds the lock for its whole run, so a record is
 * never seen half moved.
 */
#include "servicecore/source/MessageQueue.h"

void MessageQueue::put(ReqMessage record, bool atHead) {
    platform::MutexLock lock(lock_);
    // Head puts come out last first: A then B, both at the head, are taken as B, A.
    if (atHead) {
        records_.push_front(std::move(record));
    } else {
        records_.push_back(std::move(record));
    }
}

bool MessageQueue::take(ReqMessage& record) {
    platform::MutexLock lock(lock_);
    if (records_.empty()) return false;
    record = std::move(records_.front());
    records_.pop_front();
    return true;
}

std::size_t MessageQueue::takeFront(std::vector<ReqMessage>& out, std::size_t limit) {
    platform::MutexLock lock(lock_);
    std::size_t taken = 0;
    while (taken < limit && !records_.empty()) {
        out.push_back(std::move(records_.front()));
        records_.pop_front();
        ++taken;
    }
    return taken;
}

std::size_t MessageQueue::length() const {
    platform::MutexLock lock(lock_);
    return records_.size();
}

// match runs with lock_ held, so it must not call back into this queue.
bool MessageQueue::any(const std::function<bool(const ReqMessage&)>& match) const {
    platform::MutexLock lock(lock_);
    for (const ReqMessage& record : records_) {
        if (match(record)) return true;
    }
    return false;
}
