/*
 * Holds the live connections, the map from account to signed-in connection and the delayed tasks,
 * and carries messages to clients. deliver stores a message first, then pushes it in a form chosen
 * by the state of the receiver's connection. Pushes end in send, which only appends a frame to the
 * connection's buffer; close likewise only marks the connection, and remove drops it. Delayed
 * tasks run only inside runTimers, which has to be called again and again.
 */
#include "tools/sandbox/im/Hub.h"

#include <unistd.h>

#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "UserAuthResp.pb.h"
#include "ZKQEventData.pb.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SteadyClock.h"
#include "wire/EnvelopePayload.h"
#include "wire/MessageDelivery.h"
#include "wire/PayloadScrambler.h"
#include "tools/sandbox/im/DemoMembers.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

// The first four are envelope types; kKickedOff is a state carried inside an envelope of type
// kPushAuthState.
constexpr std::uint32_t kPushMessageVersion = 18;
constexpr std::uint32_t kPushMessage = 19;
constexpr std::uint32_t kPushAuthState = 6;
constexpr std::uint32_t kDesk = 126;
constexpr std::uint32_t kKickedOff = 1;
constexpr const char* kKickOffText = "您的账号已在其他设备登录";

ImOptions withDefaults(ImOptions options) {
    if (!options.nowMs) {
        options.nowMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (options.payloadKey.empty()) options.payloadKey = std::string(kDefaultPayloadKey);
    return options;
}

}  // namespace

// The parameter hides the member of the same name and has been moved from, so the stores read
// this->options, the copy with defaults filled in. That member must stay declared ahead of them,
// as members are built in order of declaration.
Hub::Hub(SandboxDatabase& database, ImOptions options)
    : database(database),
      options(withDefaults(std::move(options))),
      accounts(database, this->options),
      messages(database, this->options.limits.keepConfirmed, this->options.limits.backlogMessages,
               this->options.limits.backlogBytes),
      groups(database),
      rooms(database, this->options.limits.roomIdDigits),
      relay(this->options.relayAddress, this->options.relay) {}

Connection& Hub::add(int fd) {
    auto connection = std::make_unique<Connection>();
    connection->id = nextConnectionId_++;
    connection->fd = fd;
    connection->connectedMs = connection->heardMs = connection->windowStartMs = platform::steadyMs();
    // The reference survives the move into the map because the object stays on the heap; online_
    // keeps raw pointers to it for the same reason.
    Connection& added = *connection;
    connections_.emplace(added.id, std::move(connection));
    return added;
}

void Hub::remove(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    // Must come before the erase, or online_ would keep a pointer to a destroyed connection.
    signOut(*it->second);
    connections_.erase(it);
}

Connection* Hub::signedIn(const std::string& account) {
    auto it = online_.find(account);
    return it == online_.end() ? nullptr : it->second;
}

void Hub::signIn(Connection& connection, const std::string& account) {
    // A connection that changes account leaves the old one first. Repeating the same account skips
    // this, so calls are not told that the party left.
    if (connection.account != account) signOut(connection);
    Connection* earlier = signedIn(account);
    if (earlier && earlier != &connection) {
        UserAuthRespInner notice;
        notice.set_authstate(kKickedOff);
        notice.set_kickofftext(kKickOffText);
        MsgLiteInner envelope;
        envelope.set_prototype(kPushAuthState);
        envelope.set_protoerrorcode(code::kOk);
        envelope.set_protodata(wire::frameOf(notice));
        send(*earlier, envelope);
        // With the name cleared, the later signOut of this connection returns at once: it neither
        // touches the entry of its successor nor reports the account as gone to calls.
        earlier->account.clear();
        close(*earlier, "signed in elsewhere", true);
        imLog("order auth-state 1 to " + account + " on #" + std::to_string(earlier->id) + ": signed in elsewhere");
    }
    connection.account = account;
    online_[account] = &connection;
}

void Hub::signOut(Connection& connection) {
    if (connection.account.empty()) return;
    auto it = online_.find(connection.account);
    // Only the connection that the map points to may take the account offline.
    const bool wasOnline = it != online_.end() && it->second == &connection;
    if (wasOnline) online_.erase(it);
    // The name is kept for partyLeft, which runs last so that it already finds the account signed
    // out.
    const std::string account = std::move(connection.account);
    connection.account.clear();
    if (wasOnline) calls.partyLeft(*this, account);
}

void Hub::send(Connection& connection, const MsgLiteInner& envelope) {
    if (connection.closing && !connection.closeAfterWrite) return;
    std::string frame = wire::frameOf(envelope);
    // A client that falls too far behind is closed, not sent a stream with gaps. With a limit of
    // 1000 and 900 bytes queued, a frame of 100 still fits and one of 101 closes the connection.
    if (connection.queued() + frame.size() > options.limits.queueBytes) {
        close(connection, "queue limit");
        return;
    }
    // The buffer is emptied only once all of it is written, because sent is an offset into it;
    // resetting earlier would lose bytes.
    if (connection.sent > 0 && connection.sent == connection.out.size()) {
        connection.out.clear();
        connection.sent = 0;
    }
    connection.out += frame;
}

// True means the account was signed in and the frame went to send, not that it arrived: send may
// have closed the connection instead.
bool Hub::push(const std::string& account, std::uint32_t type, const google::protobuf::MessageLite& inner,
               bool scramble) {
    Connection* connection = signedIn(account);
    if (!connection) return false;
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    envelope.set_protoerrorcode(code::kOk);
    setPayload(envelope, inner, scramble);
    send(*connection, envelope);
    return true;
}

void Hub::setPayload(MsgLiteInner& envelope, const google::protobuf::MessageLite& inner, bool scramble) const {
    if (scramble && options.scramblePushes) {
        wire::setScrambledPayload(envelope, wire::frameOf(inner), options.payloadKey);
    } else {
        envelope.set_protodata(wire::frameOf(inner));
    }
}

void Hub::close(Connection& connection, const std::string& reason, bool afterWrite) {
    // The first close decides: a later call changes neither the reason nor whether queued bytes
    // are still written.
    if (connection.closing) return;
    connection.closing = true;
    connection.closeAfterWrite = afterWrite;
    connection.closeReason = reason;
}

// The counter tells apart ids made in the same millisecond, as in 1000-7 and 1000-8.
std::string Hub::newMessageId() { return std::to_string(nowMs()) + "-" + std::to_string(nextMessageId_++); }

// Returns the stored version, or 0 when the account's backlog has no room; in that case nothing is
// pushed either.
std::uint64_t Hub::deliver(StoredMessage message) {
    if (!messages.makeRoom(message.account, message.content.size())) {
        imLog("message " + message.sender + " -> " + message.receiver + " (kind " + std::to_string(message.kind) +
              ", " + std::to_string(message.content.size()) + " bytes) not stored: the backlog of " +
              message.account + " is full");
        return 0;
    }
    messages.store(message);
    imLog("message " + message.sender + " -> " + message.receiver + " (kind " + std::to_string(message.kind) + ", " +
          std::to_string(message.content.size()) + " bytes) stored as " + message.account + " v" +
          std::to_string(message.version));
    Connection* connection = signedIn(message.account);
    // A slow reader gets just the version number, which keeps the content out of an already long
    // queue.
    if (connection && connection->queued() >= options.limits.pushQueueBytes) {
        PushMsgNotifyInner notice;
        notice.set_version(message.version);
        push(message.account, kPushMessageVersion, notice, true);
    } else if (connection && message.deskEvent != 0) {
        ZKQDataInner push;
        fillDeskPush(push, message);
        // The local variable hides the method of the same name, hence this->.
        this->push(message.account, kDesk, push, true);
    } else if (connection) {
        PushMsgInner push;
        fillPush(push, message);
        this->push(message.account, kPushMessage, push, true);
    } else {
        answerAsDemonstrationMember(message);
    }
    return message.version;
}

void Hub::answerAsDemonstrationMember(const StoredMessage& message) {
    // The receiver differs from the account when the message is a copy for a group member, so only
    // direct messages are answered.
    if (message.kind == wire::kCommandMessage || message.receiver != message.account) return;
    std::optional<Account> member = accounts.find(message.account);
    std::optional<Account> asker = accounts.find(message.sender);
    if (!member || member->kind != Account::Kind::Member || !asker || asker->kind != Account::Kind::Staff) return;
    const auto key = std::make_pair(member->name, asker->name);
    // One answer per pair may wait at a time: three quick messages from the same asker bring a
    // single reply.
    if (pendingAnswers_.count(key)) return;
    pendingAnswers_.insert(key);
    // The member is captured by value because the task runs after this function has returned.
    after(std::chrono::milliseconds(options.limits.replyDelayMs), [this, key, member = *member] {
        pendingAnswers_.erase(key);
        StoredMessage answer = demonstrationAnswer(member, key.second, answerCount_++);
        answer.msgId = newMessageId();
        answer.dateCreated = dateNow();
        deliver(std::move(answer));
    });
}

void Hub::after(std::chrono::milliseconds delay, std::function<void()> task) {
    timers_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
}

// Runs every task that is due and returns the milliseconds until the next, or -1 when none is
// left. The extra millisecond makes up for truncation: 2.7 ms left becomes 3, so the caller does
// not wake too early. Longer waits are cut to 60000.
int Hub::runTimers() {
    for (;;) {
        if (timers_.empty()) return -1;
        auto now = std::chrono::steady_clock::now();
        auto first = timers_.begin();
        if (first->first > now) {
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first->first - now).count();
            return static_cast<int>(std::min<std::int64_t>(wait + 1, 60000));
        }
        // The task is taken out before it runs, since it may itself add timers; the loop then
        // looks at the earliest one afresh.
        std::function<void()> task = std::move(first->second);
        timers_.erase(first);
        task();
    }
}

}  // namespace sandbox::im
