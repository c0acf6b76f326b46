#pragma once
// One queue of the request pipeline: records put by any thread and taken by
// one worker thread, with a bound on the records and bytes it may hold. The
// request queue and the response queue are both one of these.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/ReqMessage.h"

class MessageQueue {
public:
    MessageQueue(std::size_t recordLimit, std::size_t byteLimit);

    void setLimits(std::size_t recordLimit, std::size_t byteLimit);
    // At the tail, or at the head. A bounded put is refused (false) when the
    // record does not fit; an unbounded one always succeeds.
    bool put(ReqMessage record, bool atHead, bool bounded);
    // A bounded put at the tail that waits for room instead of being refused;
    // false when the queue was closed to waiting puts meanwhile.
    bool putWaiting(ReqMessage record);
    // Ends every wait of putWaiting, now and later.
    void closeWaiting();
    // The head, removed; false when the queue is empty.
    bool take(ReqMessage& record);
    // Records from the head, removed and appended to out in order: at most
    // limit records, of which at most ordinaryRoom not urgent ones; it stops
    // at the first record beyond these. The number taken.
    std::size_t takeFront(std::vector<ReqMessage>& out, std::size_t limit, std::size_t ordinaryRoom);
    // Every record, removed.
    std::vector<ReqMessage> takeAll();
    std::size_t length() const;
    bool any(const std::function<bool(const ReqMessage&)>& match) const;

private:
    bool fits(std::size_t bytes) const REQUIRES(lock_);
    void add(ReqMessage record, bool atHead) REQUIRES(lock_);

    mutable platform::Mutex lock_;
    std::condition_variable roomFreed_;
    std::deque<ReqMessage> records_ GUARDED_BY(lock_);
    std::size_t bytes_ GUARDED_BY(lock_) = 0;
    std::size_t recordLimit_ GUARDED_BY(lock_);
    std::size_t byteLimit_ GUARDED_BY(lock_);
    bool waitingClosed_ GUARDED_BY(lock_) = false;
};
