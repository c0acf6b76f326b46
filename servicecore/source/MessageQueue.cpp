#include "servicecore/source/MessageQueue.h"

MessageQueue::MessageQueue(std::size_t recordLimit, std::size_t byteLimit)
    : recordLimit_(recordLimit), byteLimit_(byteLimit) {}

void MessageQueue::setLimits(std::size_t recordLimit, std::size_t byteLimit) {
    platform::MutexLock lock(lock_);
    recordLimit_ = recordLimit;
    byteLimit_ = byteLimit;
    roomFreed_.notify_all();
}

bool MessageQueue::fits(std::size_t bytes) const {
    return records_.size() < recordLimit_ && bytes <= byteLimit_ && bytes_ <= byteLimit_ - bytes;
}

void MessageQueue::add(ReqMessage record, bool atHead) {
    bytes_ += record.dataLength();
    if (atHead) {
        records_.push_front(std::move(record));
    } else {
        records_.push_back(std::move(record));
    }
}

bool MessageQueue::put(ReqMessage record, bool atHead, bool bounded) {
    platform::MutexLock lock(lock_);
    if (bounded && !fits(record.dataLength())) return false;
    add(std::move(record), atHead);
    return true;
}

bool MessageQueue::putWaiting(ReqMessage record) {
    platform::UniqueLock lock(lock_);
    while (!waitingClosed_ && !fits(record.dataLength()) && !records_.empty()) roomFreed_.wait(lock.native());
    if (waitingClosed_) return false;
    add(std::move(record), false);
    return true;
}

void MessageQueue::closeWaiting() {
    platform::MutexLock lock(lock_);
    waitingClosed_ = true;
    roomFreed_.notify_all();
}

bool MessageQueue::take(ReqMessage& record) {
    platform::MutexLock lock(lock_);
    if (records_.empty()) return false;
    record = std::move(records_.front());
    records_.pop_front();
    bytes_ -= record.dataLength();
    roomFreed_.notify_all();
    return true;
}

std::size_t MessageQueue::takeFront(std::vector<ReqMessage>& out, std::size_t limit, std::size_t ordinaryRoom) {
    platform::MutexLock lock(lock_);
    std::size_t taken = 0;
    while (taken < limit && !records_.empty()) {
        ReqMessage& head = records_.front();
        if (!head.urgent) {
            if (ordinaryRoom == 0) break;
            --ordinaryRoom;
        }
        bytes_ -= head.dataLength();
        out.push_back(std::move(head));
        records_.pop_front();
        ++taken;
    }
    if (taken > 0) roomFreed_.notify_all();
    return taken;
}

std::vector<ReqMessage> MessageQueue::takeAll() {
    platform::MutexLock lock(lock_);
    std::vector<ReqMessage> all(std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()));
    records_.clear();
    bytes_ = 0;
    roomFreed_.notify_all();
    return all;
}

std::size_t MessageQueue::length() const {
    platform::MutexLock lock(lock_);
    return records_.size();
}

bool MessageQueue::any(const std::function<bool(const ReqMessage&)>& match) const {
    platform::MutexLock lock(lock_);
    for (const ReqMessage& record : records_) {
        if (match(record)) return true;
    }
    return false;
}
