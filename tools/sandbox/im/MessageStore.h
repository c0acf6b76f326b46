#pragma once
// The stored messages of the IM service. Every account has its own sequence
// of message versions, 1, 2, 3...; a message sent to an account (or to a
// group, once for each member) takes the next version of that account. A
// message stays until its account confirms a version at or above it, and
// then the newest confirmed ones are kept for a while (ImLimits::keepConfirmed)
// so that another device can still fetch them. An account's backlog is
// bounded: so many unconfirmed messages, and so many bytes of contents of
// all it holds, the confirmed ones giving way first (makeRoom).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/sandbox/SandboxDatabase.h"

class PushMsgInner;
class InstantMessage;
class ZKQDataInner;

namespace sandbox::im {

// Desk messages (of the customer-service channel) carry this event.
inline constexpr std::uint32_t kDeskMessageEvent = 53;

struct StoredMessage {
    std::string account;  // whose sequence it is in
    std::uint64_t version = 0;
    std::string msgId;
    std::uint32_t kind = 1;  // 1 text, 2 voice, 3 video, 4 image, 6 file, 9 command or notice
    std::string sender;
    std::string receiver;  // the account, or the group id of a group message
    std::string content;   // as sent: zlib data when compressLength is set
    std::optional<std::uint32_t> compressLength;
    std::optional<std::string> userData;
    std::optional<std::string> fileName;
    std::optional<std::string> fileUrl;
    std::string dateCreated;
    std::string senderNickname;
    std::uint32_t deskEvent = 0;
};

class MessageStore {
public:
    MessageStore(SandboxDatabase& database, std::size_t keepConfirmed, std::size_t backlogMessages,
                 std::size_t backlogBytes);

    // Whether the account's backlog takes one more message with so many
    // bytes of content; confirmed messages kept for other devices are let
    // go when that makes the room.
    bool makeRoom(const std::string& account, std::size_t contentBytes);
    // Gives the message the next version of its account and stores it.
    void store(StoredMessage& message);
    // The account's newest version (0 when it has none) and the oldest one
    // still held (newest + 1 when none is held).
    std::uint64_t newest(const std::string& account);
    std::uint64_t oldest(const std::string& account);
    // The held messages of the account with the asked versions, in version order.
    std::vector<StoredMessage> fetch(const std::string& account, const std::set<std::uint64_t>& versions);
    // The account has every message up to the version; messages up to it
    // become confirmed and the oldest confirmed ones go.
    void confirm(const std::string& account, std::uint64_t version);
    // Writes the versions handed out since the last call; runs before the
    // service commits what it stored.
    void saveVersions();

private:
    struct Sequence {
        std::uint64_t last = 0;
        std::uint64_t confirmed = 0;
    };
    Sequence& sequence(const std::string& account);

    SandboxDatabase& database_;
    std::size_t keepConfirmed_;
    std::size_t backlogMessages_;
    std::size_t backlogBytes_;
    std::map<std::string, Sequence> sequences_;
    std::set<std::string> changed_;
};

// A version list of a sync request ("7,8,9"): at most `limit` distinct
// versions, each above 0; nothing when the text is not such a list.
std::optional<std::set<std::uint64_t>> parseVersionList(const std::string& text, std::size_t limit);

// The wire forms of a stored message: the push, the entry of a sync reply,
// and the push of the customer-service channel (for desk messages).
void fillPush(PushMsgInner& push, const StoredMessage& message);
void fillInstant(InstantMessage& stored, const StoredMessage& message);
void fillDeskPush(ZKQDataInner& push, const StoredMessage& message);

}  // namespace sandbox::im
