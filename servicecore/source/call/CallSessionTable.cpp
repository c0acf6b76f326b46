/*
 * Keeps ownership of the sessions in a map by call id and a plain pointer to the newest one, both
 * changed under one lock. Sessions enter through add and leave through remove or takeAll, which
 * hand ownership back so that destruction happens outside the lock.
 */
#include "servicecore/source/call/CallSessionTable.h"

RVcallsession* CallSessionTable::find(const std::string& callId) const {
    platform::MutexLock lock(lock_);
    auto it = sessions_.find(callId);
    return it == sessions_.end() ? nullptr : it->second.get();
}

RVcallsession* CallSessionTable::add(std::unique_ptr<RVcallsession> session) {
    // Taken before the move, which leaves the parameter null.
    RVcallsession* made = session.get();
    platform::MutexLock lock(lock_);
    // An id already present has its old session destroyed by this assignment.
    sessions_[made->m_Callid] = std::move(session);
    current_ = made;
    return made;
}

std::unique_ptr<RVcallsession> CallSessionTable::remove(const RVcallsession* session) {
    platform::MutexLock lock(lock_);
    // Done before the lookup, so the pointer is cleared even when the id is not in the map.
    if (current_ == session) current_ = nullptr;
    auto it = sessions_.find(session->m_Callid);
    if (it == sessions_.end()) return nullptr;
    std::unique_ptr<RVcallsession> removed = std::move(it->second);
    sessions_.erase(it);
    return removed;
}

CallSessionTable::Sessions CallSessionTable::takeAll() {
    Sessions all;
    platform::MutexLock lock(lock_);
    all.swap(sessions_);
    current_ = nullptr;
    return all;
}

std::optional<ChannelOwner> CallSessionTable::ownerOfChannel(int channel, bool video) const {
    auto matches = [&](const RVcallsession& session) {
        // Loaded atomically, because the table's lock does not cover the channel numbers.
        return (video ? session.m_channelidVideo.load() : session.m_channelidAudio.load()) == channel;
    };
    platform::MutexLock lock(lock_);
    if (current_ && matches(*current_)) return ChannelOwner{current_->m_Callid, true};
    for (const auto& [callId, session] : sessions_) {
        if (matches(*session)) return ChannelOwner{callId, false};
    }
    return std::nullopt;
}

std::optional<SessionChannels> CallSessionTable::channelsOf(const std::string& callId) const {
    platform::MutexLock lock(lock_);
    auto it = sessions_.find(callId);
    if (it == sessions_.end()) return std::nullopt;
    return SessionChannels{it->second->m_channelidAudio, it->second->m_channelidVideo};
}

std::optional<std::string> CallSessionTable::currentCallId() const {
    platform::MutexLock lock(lock_);
    if (!current_) return std::nullopt;
    // The id is copied before the lock is released.
    return current_->m_Callid;
}

RVcallsession* CallSessionTable::current() const {
    platform::MutexLock lock(lock_);
    return current_;
}

std::size_t CallSessionTable::size() const {
    platform::MutexLock lock(lock_);
    return sessions_.size();
}
