/*
 * Sends instant messages, fetches stored ones and confirms versions, and turns replies and pushes
 * into events. Outgoing calls fill a protobuf request and a RequestFrame and hand both to
 * queue_request. Incoming envelopes reach the handlers bound by register_message_handlers: the
 * send and sync replies raise their event whatever the outcome, while the two pushes raise theirs
 * only after a successful decode. Stored and pushed messages share addMessageFields, so their
 * common keys stay the same. A sync reply and a message push each get a fresh text budget that
 * limits what they may unpack.
 */
#include "servicecore/source/MessageRequests.h"

#include <vector>

#include "ConfirmMsg.pb.h"
#include "MsgLite.pb.h"
#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "servicecore/source/CallbackJson.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/ServiceEvents.h"
#include "servicecore/source/dravikinterface.h"
#include "wire/MessageDelivery.h"

namespace {

// Needs userData to be set; addMessageFields tests it first. A command message passes its data on
// as it is, while the data of other kinds is put into base64, so a reader must look at msgType
// before using msgDomain.
std::string userDataText(const wire::ReceivedMessage& message) {
    const std::string& data = *message.userData;
    if (message.kind == wire::kCommandMessage) return data;
    return base64_text(data);
}

// The members both message texts share, in their order.
void addMessageFields(cJSON* object, const wire::ReceivedMessage& message, bool withNickname) {
    // Text and type are written for each message, even when the text is empty; the keys between
    // them appear only when the message has the value.
    json_add_text(object, "msgContent", message.text);
    if (message.dateCreated) json_add_text(object, "msgDateCreated", *message.dateCreated);
    if (message.userData) json_add_text(object, "msgDomain", userDataText(message));
    if (message.fileName) json_add_text(object, "msgFileName", *message.fileName);
    if (message.fileUrl) json_add_text(object, "msgFileUrl", *message.fileUrl);
    if (message.msgId) json_add_text(object, "msgId", *message.msgId);
    if (message.receiver) json_add_text(object, "msgReceiver", *message.receiver);
    if (message.sender) json_add_text(object, "msgSender", *message.sender);
    // Only the push asks for the nickname; a sync item leaves the key out even if the message has
    // one.
    if (withNickname && message.senderNickname) json_add_text(object, "msgSenderNick", *message.senderNickname);
    json_add_number(object, "msgType", message.kind);
}

// The line of a body's inflate, when one was run.
void traceInflation(const char* operation, const wire::ReceivedMessage& message, bool withText) {
    if (!message.inflation) return;
    const wire::BodyInflation& inflation = *message.inflation;
    if (withText) {
        RV_TRACE("%s, uncompress ret=%d,destlen=%zu,sourlen=%zu,dest=[%s]\r\n", operation, inflation.result,
                 inflation.inflatedLength, inflation.contentLength, message.text.c_str());
    } else {
        RV_TRACE("%s, uncompress ret=%d,destlen=%zu,sourlen=%zu\r\n", operation, inflation.result,
                 inflation.inflatedLength, inflation.contentLength);
    }
}

// Tells whether there is anything to decode. A failed envelope is never parsed, so its own code
// survives to be reported.
bool payloadPresent(const MsgLiteInner& envelope) {
    return envelope.protoerrorcode() == rvcode::OK && !envelope.protodata().empty();
}

}  // namespace

int AsyncSendMessage(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t msgType, const char* content,
                     const char* receiver, const char* userData, const char* fileName, bool scramble) {
    wire::OutgoingMessage message;
    message.kind = msgType;
    // Null texts become empty strings, so fillSendMsg has one kind of missing value to judge.
    message.receiver = receiver ? receiver : "";
    message.text = content ? content : "";
    message.userData = userData ? userData : "";
    message.fileName = fileName ? fileName : "";
    SendMsgInner request;
    std::optional<int> compressResult;
    if (!wire::fillSendMsg(request, message, &compressResult)) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    // Set only when a compression was run. destlen is then the size of the content placed in the
    // request and sourlen that of the original text.
    if (compressResult) {
        RV_TRACE("AsyncSendMessage, compress ret=%d,destlen=%zu,sourlen=%zu\r\n", *compressResult,
                 request.msgcontent().size(), message.text.size());
    }
    RequestFrame frame;
    frame.type = kSendMsgType;
    frame.scramble = scramble;
    frame.traceName = "AsyncSendMessage";
    // The frame is filled here because it carries the caller's scramble choice. clientNo is traced
    // after this call, which may assign it.
    int result = queue_request(manage, clientNo, request, frame);
    RV_TRACE("AsyncSendMessage,errcode=%d,protoclientno=%u,msgcontent=%s,msglen=%zu \n", result, clientNo,
             message.text.c_str(), message.text.size());
    return result;
}

int AsynSyncMessage(RVserviceManage& manage, std::uint32_t& clientNo, const char* versions) {
    // The null test comes first, as the second test reads the first character. The list itself is
    // not parsed here.
    if (!versions || !*versions) return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    SyncMsgInner request;
    request.set_version(versions);
    RequestFrame frame;
    frame.type = kSyncMsgType;
    frame.traceName = "AsynSyncMessage";
    int result = queue_request(manage, clientNo, request, frame);
    RV_TRACE("AsynSyncMessage,errcode=%d,protoclientno=%u", result, clientNo);
    return result;
}

int AsynConfirmPushMessageVer(RVserviceManage& manage, std::uint32_t& clientNo, std::uint64_t version) {
    ConfirmMsgInner request;
    request.set_version(version);
    RequestFrame frame;
    frame.type = kConfirmMsgType;
    // A confirmation asks for the head of the queue, ahead of requests already waiting.
    frame.atHead = true;
    frame.traceName = "AsynConfirmPushMessageVer";
    int result = queue_request(manage, clientNo, request, frame);
    RV_TRACE("AsynConfirmPushMessageVer,protoclientno=%u \n", clientNo);
    return result;
}

// Works from the envelope alone: the request number and code are all the application learns about
// a sent message.
int onAsyncSendMessage(ServiceEvents& events, const MsgLiteInner& envelope) {
    RV_TRACE("onAsyncSendMessage,errcode=%u,protoclientno=%u \n", envelope.protoerrorcode(), envelope.protoclientno());
    events.onSendMessage(envelope.protoclientno(), envelope.protoerrorcode());
    return static_cast<int>(envelope.protoerrorcode());
}

int onAsynSyncMessage(ServiceEvents& events, const MsgLiteInner& envelope) {
    // Starts as the envelope's code and is replaced only by a failure found below. A successful
    // reply with an empty payload or no messages is therefore reported as OK with empty text.
    std::uint32_t code = envelope.protoerrorcode();
    std::string text;
    if (payloadPresent(envelope)) {
        SyncMsgRespInner reply;
        if (read_payload(envelope, reply, "onAsynSyncMessage") != 0) {
            code = rvcode::MESSAGE_CODEC_ERROR;
        } else if (reply.syncmessages_size() > 0) {
            CallbackJson json = json_object();
            cJSON* list = cJSON_AddArrayToObject(json.get(), "messages");
            // One budget for the whole reply, so many small messages count together just as one
            // large one does.
            wire::TextBudget budget;
            for (const InstantMessage& stored : reply.syncmessages()) {
                wire::ReceivedMessage message = wire::readInstantMessage(stored, budget);
                // Leaves before the item is created, so nothing has to be freed; the partial list
                // goes away with json.
                if (budget.exhausted()) break;
                traceInflation("onAsynSyncMessage", message, false);
                // A body that fails to inflate changes the reported code but does not stop the
                // loop. With three messages and a bad second one, the text still holds three
                // items.
                if (message.bodyInflateFailed) code = rvcode::SYNC_BODY_UNCOMPRESS_FAILED;
                cJSON* item = cJSON_CreateObject();
                addMessageFields(item, message, false);
                json_add_number(item, "zkqEvent", message.customerServiceEvent);
                if (message.version) json_add_version(item, "version", *message.version);
                // Hands the item over to the list, which json frees with the rest; item must not
                // be deleted separately.
                cJSON_AddItemToArray(list, item);
            }
            // Comes after the loop so that it overrides an inflate failure noted earlier. text
            // stays empty, so no partial list is delivered.
            if (budget.exhausted()) {
                RV_TRACE("onAsynSyncMessage,reply beyond %zu bytes of text refused", wire::kReplyTextLimit);
                code = rvcode::MESSAGE_CODEC_ERROR;
            } else {
                text = json_print(json.get());
            }
        }
    }
    RV_TRACE("onAsynSyncMessage,tcpMsgIdOut=%u,errcode=%u,jsonstr=%s \n", envelope.protoclientno(), code, text.c_str());
    // The single exit for the event: success, decode failure and refusal all pass here, so each
    // sync request gets its answer.
    events.onSyncMessage(envelope.protoclientno(), code, text.c_str());
    return static_cast<int>(code);
}

// Announces only a version number, not a message. An envelope without a payload or with an
// unreadable one raises no event.
int onPushMessageVer(ServiceEvents& events, const MsgLiteInner& envelope) {
    if (!payloadPresent(envelope)) return static_cast<int>(envelope.protoerrorcode());
    PushMsgNotifyInner notice;
    int result = read_payload(envelope, notice, "onPushMessageVer");
    // Traced before the result is tested, so that failed decodes show up in the log too.
    RV_TRACE("onPushMessageVer,errcode=%d,vesion=%llu \n", result, static_cast<unsigned long long>(notice.version()));
    if (result != 0) return result;
    events.onReceiveMessageVersion(notice.version());
    return rvcode::result(rvcode::OK);
}

int onPushMessage(ServiceEvents& events, const MsgLiteInner& envelope) {
    if (!payloadPresent(envelope)) return static_cast<int>(envelope.protoerrorcode());
    PushMsgInner push;
    int result = read_payload(envelope, push, "onPushMessage");
    if (result != 0) return result;
    wire::TextBudget budget;
    std::optional<wire::ReceivedMessage> message = wire::readPushMsg(push, budget);
    // Tested before the message itself, so a push over the limit is reported as a codec error and
    // not taken for one with nothing to deliver.
    if (budget.exhausted()) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    // Nothing to hand out is not an error: the result is OK, but no event is raised.
    if (!message) return rvcode::result(rvcode::OK);
    traceInflation("onPushMessage", *message, true);
    CallbackJson json = json_object();
    json_add_version(json.get(), "version", *message->version);
    addMessageFields(json.get(), *message, true);
    std::string text = json_print(json.get());
    RV_TRACE("onPushMessage,errcode=%d,jsonstr=%s \n", result, text.c_str());
    // The version goes out as an argument and inside the text, so the application can confirm it
    // without parsing the JSON.
    events.onReceiveMessage(*message->version, text.c_str());
    return rvcode::result(rvcode::OK);
}

// Binds two replies and two pushes. Confirmations get no reply handler here. The lambdas keep a
// reference to events, which must outlive them, and drop the returned codes.
void register_message_handlers(RVserviceManage& manage, ServiceEvents& events) {
    manage.SetReplyHandler(kSendMsgType,
                           [&events](RVserviceManage&, const MsgLiteInner& e) { onAsyncSendMessage(events, e); });
    manage.SetReplyHandler(kSyncMsgType,
                           [&events](RVserviceManage&, const MsgLiteInner& e) { onAsynSyncMessage(events, e); });
    manage.SetPushHandler(kPushMsgNotifyType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushMessageVer(events, e); });
    manage.SetPushHandler(kPushMsgType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushMessage(events, e); });
}
