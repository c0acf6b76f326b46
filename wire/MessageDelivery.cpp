/*
 * Translates between the application's message structs and the protobuf messages for sending,
 * pushing and storing. Outgoing text goes through encodeMessageBody, which decides whether an
 * uncompressed length accompanies it. Pushed and stored messages share readCommonFields, and each
 * reader then adds the one field of its own. The caller passes one TextBudget through the messages
 * of a reply, so what one message takes is gone for the next.
 */
#include "wire/MessageDelivery.h"

#include "wire/MessageCompression.h"

#include <algorithm>

#include "PushMsg.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsgResp.pb.h"

namespace wire {
namespace {

bool carriesAttachment(std::uint32_t kind) { return kind == 2 || kind == 3 || kind == 4 || kind == 6; }

// Copies a text field that fits the budget.
void readText(bool present, const std::string& text, std::optional<std::string>& out, TextBudget& budget) {
    // An absent field costs nothing. One that does not fit exhausts the budget, so the texts read
    // after it stay empty too, however short.
    if (present && budget.take(text.size())) out = text;
}

// Fields 1 to 11 have the same numbers and types in pushed and stored messages.
template <typename Message>
ReceivedMessage readCommonFields(const Message& message, TextBudget& budget) {
    ReceivedMessage received;
    if (message.has_version()) received.version = message.version();
    if (message.has_msgtype()) received.kind = message.msgtype();
    readText(message.has_msgid(), message.msgid(), received.msgId, budget);
    readText(message.has_msgsender(), message.msgsender(), received.sender, budget);
    readText(message.has_msgreceiver(), message.msgreceiver(), received.receiver, budget);
    readText(message.has_msgdomain(), message.msgdomain(), received.userData, budget);
    readText(message.has_msgfilename(), message.msgfilename(), received.fileName, budget);
    readText(message.has_msgfileurl(), message.msgfileurl(), received.fileUrl, budget);
    readText(message.has_msgdatecreated(), message.msgdatecreated(), received.dateCreated, budget);
    std::optional<std::uint32_t> uncompressedLength;
    if (message.has_msgcompresslen()) uncompressedLength = message.msgcompresslen();
    // A body inflates to at most its announced length, and never beyond the
    // frame limit (a longer announcement is read as it came).
    const bool compressed = uncompressedLength && *uncompressedLength != 0;
    // Charged before inflating, so the budget bounds the memory: 900 bytes announced as 5,000 cost
    // 5,000.
    const std::size_t bodyBytes =
        compressed ? std::min<std::size_t>(*uncompressedLength, kFrameLimit) : message.msgcontent().size();
    // Absent content is an empty text, whatever length is announced.
    if (!message.has_msgcontent()) return received;
    // The larger size counts, because a body that fails to inflate is kept as it came and may be
    // longer than announced. On refusal text stays empty; budget.exhausted() tells this from an
    // empty message.
    if (!budget.take(std::max(bodyBytes, message.msgcontent().size()))) return received;
    if (auto inflated = inflateMessageBody(message.msgcontent(), uncompressedLength, &received.inflation)) {
        received.text = std::move(*inflated);
    } else {
        received.bodyInflateFailed = true;
        received.text = std::string(message.msgcontent().c_str());
    }
    return received;
}

}  // namespace

bool TextBudget::take(std::size_t bytes) {
    // Comparing before subtracting keeps left_ from wrapping. With 10 left, a request for 12
    // fails, and so does a later one for 1.
    if (exhausted_ || bytes > left_) {
        exhausted_ = true;
        return false;
    }
    left_ -= bytes;
    return true;
}

// The receiver is checked before anything is set. Fields skipped below keep whatever the request
// already held, so pass a fresh one.
bool fillSendMsg(SendMsgInner& request, const OutgoingMessage& message, std::optional<int>* compressResult) {
    if (message.receiver.empty()) {
        return false;
    }
    if (message.kind != kTextMessage) request.set_msgtype(message.kind);
    request.set_msgreceiver(message.receiver);
    if (!message.userData.empty()) request.set_msgdomain(message.userData);
    if (carriesAttachment(message.kind) && !message.fileName.empty()) {
        request.set_msgfilename(message.fileName);
    }
    // A 250-byte text that compresses is sent with msgcompresslen 250; one of 200 bytes goes plain
    // without that field, which the reader takes as uncompressed.
    MessageBody body = encodeMessageBody(message.text);
    request.set_msgcontent(std::move(body.content));
    if (body.uncompressedLength) request.set_msgcompresslen(*body.uncompressedLength);
    if (compressResult) *compressResult = body.compressResult;
    return true;
}

std::optional<ReceivedMessage> readPushMsg(const PushMsgInner& push, TextBudget& budget) {
    // Tested before any text is read, so an unreported push takes nothing from the budget.
    if (!push.has_version()) {
        return std::nullopt;
    }
    ReceivedMessage received = readCommonFields(push, budget);
    readText(push.has_sendernickname(), push.sendernickname(), received.senderNickname, budget);
    return received;
}

ReceivedMessage readInstantMessage(const InstantMessage& stored, TextBudget& budget) {
    ReceivedMessage received = readCommonFields(stored, budget);
    received.customerServiceEvent = stored.zkqevent();
    return received;
}

}  // namespace wire
