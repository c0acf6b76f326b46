#pragma once
// One queue of the request pipeline: records put by any thread and taken by
// one worker thread. The request queue and the response queue are both one
// of these; neither has a size limit.

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/ReqMessage.h"

class MessageQueue {
public:
    // At the tail, or at the head.
    void put(ReqMessage record, bool atHead);
    // The head, removed; false when the queue is empty.
    bool take(ReqMessage& record);
    // At most limit records from the head, removed and appended to out in
    // order. The number taken.
    std::size_t takeFront(std::vector<ReqMessage>& out, std::size_t limit);
    std::size_t length() const;
    bool any(const std::function<bool(const ReqMessage&)>& match) const;

private:
    mutable platform::Mutex lock_;
    std::deque<ReqMessage> records_ GUARDED_BY(lock_);
};
