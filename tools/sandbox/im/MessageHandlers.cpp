// The instant messages: a message to an account or a group is stored in the
// sequence of each receiver and pushed to those signed in; sync answers the
// stored messages by version; a confirmation lets the confirmed ones go.

#include "ConfirmMsg.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "servicecore/source/RVprotobuf/WireLimits.h"
#include "tools/sandbox/im/Handlers.h"

namespace sandbox::im {

namespace {

// Room kept in a sync reply's frame for the envelope and the scrambler's fill.
constexpr std::size_t kReplyFrameReserve = 4096;

// An empty receiver is no group. For any other, the first letter alone decides, so a receiver that
// begins with g is never looked up as an account.
bool isGroup(const std::string& receiver) { return !receiver.empty() && receiver[0] == 'g'; }

// Leaves account unset, because the message may go into several sequences: send fills it for a
// single receiver, sendToGroup for each member's copy. The sender comes from the caller, not from
// the request's own fields.
StoredMessage fromRequest(Hub& hub, const std::string& sender, const SendMsgInner& request) {
    StoredMessage message;
    message.msgId = hub.newMessageId();
    message.kind = request.has_msgtype() ? request.msgtype() : 1;
    message.sender = sender;
    message.receiver = request.msgreceiver();
    message.content = request.msgcontent();
    // A length of 0 counts as not compressed. Once set, compressLength tells readers that the
    // content is zlib data, so a 0 must not be stored.
    if (request.has_msgcompresslen() && request.msgcompresslen() != 0)
        message.compressLength = request.msgcompresslen();
    if (request.has_msgdomain()) message.userData = request.msgdomain();
    if (request.has_msgfilename()) message.fileName = request.msgfilename();
    message.dateCreated = hub.dateNow();
    message.senderNickname = hub.accounts.profile(sender).nickname.value_or(sender);
    return message;
}

// The group must exist, the sender must be a member of it, and that member must not be forbidden
// to speak. After that the answer is kOk, whatever deliver returns for the single members.
std::uint32_t sendToGroup(Hub& hub, const StoredMessage& message) {
    if (!hub.groups.find(message.receiver)) return code::kUnknownGroupOrRoom;
    std::optional<GroupMember> sender = hub.groups.member(message.receiver, message.sender);
    if (!sender) return code::kNotAllowed;
    if (sender->speakState == kForbidden) return code::kForbiddenToSpeak;
    for (const GroupMember& member : hub.groups.members(message.receiver)) {
        if (member.account == message.sender) continue;
        // Each member gets a copy with its own account, while receiver stays the group id. In a
        // group of A, B and C, a message from A is delivered twice, for B and for C.
        StoredMessage copy = message;
        copy.account = member.account;
        hub.deliver(std::move(copy));
    }
    return code::kOk;
}

void send(ImRequest& request) {
    SendMsgInner sent;
    if (!request.read(sent)) return;
    if (sent.msgreceiver().empty()) return request.reply(code::kBadRequest);
    Hub& hub = request.hub;
    StoredMessage message = fromRequest(hub, request.account(), sent);
    if (isGroup(message.receiver)) return request.reply(sendToGroup(hub, message));
    std::optional<Account> receiver = hub.accounts.find(message.receiver);
    // A desk account gets the same code as one that doesn't exist, so the sender can't tell the
    // two apart.
    if (!receiver || receiver->kind == Account::Kind::Desk) return request.reply(code::kUnknownAccount);
    message.account = message.receiver;
    if (hub.deliver(std::move(message)) == 0) return request.reply(code::kBacklogFull);
    request.reply(code::kOk);
}

void sync(ImRequest& request) {
    SyncMsgInner asked;
    if (!request.read(asked)) return;
    Hub& hub = request.hub;
    // A list longer than the limit is cut to its lowest versions, not refused; only malformed text
    // gives kBadRequest.
    auto versions = parseVersionList(asked.version(), hub.options.limits.syncVersions);
    if (!versions) return request.reply(code::kBadRequest);
    SyncMsgRespInner reply;
    std::size_t size = 0;
    for (const StoredMessage& message : hub.messages.fetch(request.account(), *versions)) {
        InstantMessage stored;
        fillInstant(stored, message);
        size += stored.ByteSizeLong() + 8;
        // fetch returns the messages in version order, so stopping here drops the highest versions
        // and keeps an unbroken start of what was found. The dropped ones stay stored, since sync
        // removes nothing, and can be asked for again.
        if (size > wire::kFrameLimit - kReplyFrameReserve) break;
        *reply.add_syncmessages() = std::move(stored);
    }
    request.reply(reply, true);
}

void confirm(ImRequest& request) {
    ConfirmMsgInner confirmed;
    if (!request.read(confirmed)) return;
    request.hub.messages.confirm(request.account(), confirmed.version());
    request.reply(code::kOk);
}

}  // namespace

// Builds the message as send does, but with a file name and URL in place of content, and reports
// every failure as false: unknown sender, unknown receiver, a refusal by sendToGroup, or a deliver
// that returns 0.
bool deliverAttachment(Hub& hub, const AttachmentMessage& attachment) {
    if (!hub.accounts.find(attachment.sender)) return false;
    StoredMessage message;
    message.msgId = hub.newMessageId();
    message.kind = attachment.kind;
    message.sender = attachment.sender;
    message.receiver = attachment.receiver;
    // An empty domain leaves userData unset, so the wire forms omit the field instead of carrying
    // an empty one.
    if (!attachment.domain.empty()) message.userData = attachment.domain;
    message.fileName = attachment.fileName;
    message.fileUrl = attachment.fileUrl;
    message.dateCreated = hub.dateNow();
    message.senderNickname = hub.accounts.profile(attachment.sender).nickname.value_or(attachment.sender);
    if (isGroup(message.receiver)) return sendToGroup(hub, message) == code::kOk;
    if (!hub.accounts.find(message.receiver)) return false;
    message.account = message.receiver;
    return hub.deliver(std::move(message)) != 0;
}

void addMessageHandlers(Dispatch& dispatch) {
    dispatch.add(29, send);
    dispatch.add(27, sync);
    dispatch.add(15, confirm);
}

}  // namespace sandbox::im
