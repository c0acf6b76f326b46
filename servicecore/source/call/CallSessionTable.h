#pragma once
// The call state machine's sessions by call id, and the current session
// (the one made last, while it lasts).
//
// Thread rule: only the call event thread adds and removes sessions; any
// thread reads under the table's lock, which is never held while calling
// out. A session pointer handed out stays valid on the call event thread
// until that thread removes the session; other threads use what they copied
// under the lock (call ids, channel numbers), and selectCamera keeps the
// current session under the machine's capture lock, which the call event
// thread holds while it ends a session's capture.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/RVcallsession.h"

struct SessionChannels {
    int audio = -1;
    int video = -1;
};

// The call a channel belongs to, and whether it is the current session's.
struct ChannelOwner {
    std::string callId;
    bool current = false;
};

class CallSessionTable {
public:
    using Sessions = std::map<std::string, std::unique_ptr<RVcallsession>>;

    RVcallsession* find(const std::string& callId) const EXCLUDES(lock_);
    // The new session becomes the current one.
    RVcallsession* add(std::unique_ptr<RVcallsession> session) EXCLUDES(lock_);
    // The session leaves the table (and stops being the current one); the
    // caller deletes it.
    std::unique_ptr<RVcallsession> remove(const RVcallsession* session) EXCLUDES(lock_);
    Sessions takeAll() EXCLUDES(lock_);

    // The call whose audio (or video) channel it is: the current session
    // first, then the others in call id order.
    std::optional<ChannelOwner> ownerOfChannel(int channel, bool video) const EXCLUDES(lock_);
    std::optional<SessionChannels> channelsOf(const std::string& callId) const EXCLUDES(lock_);
    std::optional<std::string> currentCallId() const EXCLUDES(lock_);
    RVcallsession* current() const EXCLUDES(lock_);
    std::size_t size() const EXCLUDES(lock_);

private:
    mutable platform::Mutex lock_;
    Sessions sessions_ GUARDED_BY(lock_);
    RVcallsession* current_ GUARDED_BY(lock_) = nullptr;
};
