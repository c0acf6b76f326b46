#pragma once
// The shared state of the IM service, used by every request handler on the
// service's one thread: the connections and who is signed in on which, the
// stores, sending frames and pushes, delivering stored messages, and timers.
// Frames queued here are written only after the service has committed what
// the handlers stored, so a reply never announces what could still be lost.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "MsgLite.pb.h"
#include "tools/sandbox/SandboxDatabase.h"
#include "tools/sandbox/im/AccountDirectory.h"
#include "tools/sandbox/im/CallRoutes.h"
#include "tools/sandbox/im/Connection.h"
#include "tools/sandbox/im/GroupStore.h"
#include "tools/sandbox/im/ImOptions.h"
#include "tools/sandbox/im/MediaRelay.h"
#include "tools/sandbox/im/MessageStore.h"
#include "tools/sandbox/im/RoomStore.h"

namespace sandbox::im {

class Hub {
public:
    Hub(SandboxDatabase& database, ImOptions options);

    SandboxDatabase& database;
    const ImOptions options;
    AccountDirectory accounts;
    MessageStore messages;
    GroupStore groups;
    RoomStore rooms;
    CallRoutes calls;
    MediaRelay relay;

    // Connections, owned here; the service adds and sweeps them.
    Connection& add(int fd);
    std::map<std::uint64_t, std::unique_ptr<Connection>>& connections() { return connections_; }
    void remove(std::uint64_t id);

    // Who is signed in: a login takes the account over from the connection
    // it had, which is told (auth state 1) and closed.
    Connection* signedIn(const std::string& account);
    void signIn(Connection& connection, const std::string& account);
    void signOut(Connection& connection);
    std::size_t signedInCount() const { return online_.size(); }

    // Queues the envelope's frame on the connection; past the queue limit the
    // connection is closed instead.
    void send(Connection& connection, const MsgLiteInner& envelope);
    // A push (no request number) of the inner message to the account, when
    // signed in; scrambled under the payload key when asked and the service
    // scrambles. Whether it was queued.
    bool push(const std::string& account, std::uint32_t type, const google::protobuf::MessageLite& inner,
              bool scramble);
    void close(Connection& connection, const std::string& reason, bool afterWrite = false);
    // Sets the envelope's payload to the inner message, scrambled under the
    // payload key when asked and the service scrambles.
    void setPayload(MsgLiteInner& envelope, const google::protobuf::MessageLite& inner, bool scramble) const;

    // Stores the message in its account's sequence and pushes it when the
    // account is signed in: whole (push 19, or 126 for a desk message), or as
    // its version alone (push 18) while the connection has much unsent.
    // A direct message to a demonstration member who is not signed in is
    // answered after the reply delay. Returns the version, or 0 when the
    // account's backlog is full (nothing is stored).
    std::uint64_t deliver(StoredMessage message);
    // A fresh message id.
    std::string newMessageId();

    // Runs the task on the service's thread after the delay.
    void after(std::chrono::milliseconds delay, std::function<void()> task);
    // Runs the tasks that are due; the time until the next one (-1: none).
    int runTimers();

    std::int64_t nowMs() const { return options.nowMs(); }
    // The service's form of a date: milliseconds since 1970, as text.
    std::string dateNow() const { return std::to_string(nowMs()); }

private:
    void answerAsDemonstrationMember(const StoredMessage& message);

    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, Connection*> online_;
    std::uint64_t nextConnectionId_ = 1;
    std::uint64_t nextMessageId_ = 1;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers_;
    std::set<std::pair<std::string, std::string>> pendingAnswers_;  // (member, asker)
    std::size_t answerCount_ = 0;
};

}  // namespace sandbox::im
