/*
 * Translates between the application's message records and the protobuf messages for sending,
 * pushing and storing. Pushed and stored messages share one template for their common fields, and
 * each reader then adds what its own type carries. Bodies pass through the compression functions,
 * with the length field as the mark of a compressed one.
 */
#include "servicecore/source/RVprotobuf/MessageDelivery.h"

#include "servicecore/source/RVprotobuf/MessageCompression.h"

#include "PushMsg.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsgResp.pb.h"

namespace wire {
namespace {

bool carriesAttachment(std::uint32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 6; }

// Fields 1 to 11 have the same numbers and types in pushed and stored messages.
template <typename Message>
ReceivedMessage readCommonFields(const Message& message) {
    // A field is copied when present, so an absent one leaves the record's default.
    ReceivedMessage received;
    if (message.has_version()) received.version = message.version();
    if (message.has_msgtype()) received.kind = message.msgtype();
    if (message.has_msgid()) received.msgId = message.msgid();
    if (message.has_msgsender()) received.sender = message.msgsender();
    if (message.has_msgreceiver()) received.receiver = message.msgreceiver();
    if (message.has_msgdomain()) received.userData = message.msgdomain();
    if (message.has_msgfilename()) received.fileName = message.msgfilename();
    if (message.has_msgfileurl()) received.fileUrl = message.msgfileurl();
    if (message.has_msgdatecreated()) received.dateCreated = message.msgdatecreated();
    std::optional<std::uint32_t> uncompressedLength;
    if (message.has_msgcompresslen()) uncompressedLength = message.msgcompresslen();
    // Plain bodies take this way too: without a length the content comes back unchanged.
    if (auto inflated = inflateMessageBody(message.msgcontent(), uncompressedLength)) {
        received.text = std::move(*inflated);
    } else {
        received.bodyInflateFailed = true;
        // Going through c_str cuts the raw content at its first zero byte: the bytes a, b, 0, c
        // become "ab".
        received.text = std::string(message.msgcontent().c_str());
    }
    return received;
}

}  // namespace

bool fillSendMsg(SendMsgInner& request, const OutgoingMessage& message) {
    // Checked before the first setter, so a refused request is left untouched.
    if (message.receiver.empty()) {
        return false;
    }
    if (message.kind != kTextMessage) request.set_msgtype(message.kind);
    request.set_msgreceiver(message.receiver);
    if (!message.userData.empty()) request.set_msgdomain(message.userData);
    // A file name given with another kind is dropped without an error.
    if (carriesAttachment(message.kind) && !message.fileName.empty()) {
        request.set_msgfilename(message.fileName);
    }
    MessageBody body = encodeMessageBody(message.text);
    request.set_msgcontent(std::move(body.content));
    // Set for a compressed body alone, since the reading side takes a length above 0 as the sign
    // to inflate.
    if (body.uncompressedLength) request.set_msgcompresslen(*body.uncompressedLength);
    return true;
}

std::optional<ReceivedMessage> readPushMsg(const PushMsgInner& push) {
    // A push without a version is refused as a whole, while a stored message is read without one.
    if (!push.has_version()) {
        return std::nullopt;
    }
    ReceivedMessage received = readCommonFields(push);
    if (push.has_sendernickname()) received.senderNickname = push.sendernickname();
    return received;
}

ReceivedMessage readInstantMessage(const InstantMessage& stored) {
    ReceivedMessage received = readCommonFields(stored);
    received.customerServiceEvent = stored.zkqevent();
    return received;
}

}  // namespace wire
