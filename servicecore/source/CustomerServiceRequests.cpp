/*
 * Sends requests to the customer-service desk and turns its replies and pushes into application
 * callbacks. A request is checked, filled into a protobuf message and queued; of its reply, only
 * the client number and the result code are passed on. A push is decoded and rewritten as JSON,
 * then leaves through one of two callbacks chosen by its event number. The registered handlers
 * connect both directions to these functions and hold a reference to the events object, which must
 * therefore outlive them.
 */
#include "servicecore/source/CustomerServiceRequests.h"

#include "MsgLite.pb.h"
#include "ZKQEventData.pb.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/ReplyTexts.h"
#include "servicecore/source/RequestArguments.h"
#include "servicecore/source/RequestFrames.h"
#include "servicecore/source/ServiceEvents.h"

namespace {

constexpr std::uint32_t kDeskMessage = 53;

bool isMessageEvent(std::uint32_t event) { return event == 3 || event == 4 || event == 5 || event == kDeskMessage; }

// The members of a message body (the first element of msgdata).
const JsonMembers<MSGDataInner>& bodyMembers() {
    using M = MSGDataInner;
    // Built on the first call and shared by later ones. Each row pairs a JSON key with the
    // has-function and the getter of one protobuf field.
    static const JsonMembers<M> members{
        textMember("msgContent", &M::has_msgcontent, &M::msgcontent),
        numberMember("msgType", &M::has_msgtype, &M::msgtype),
        textMember("msgFileName", &M::has_msgfilename, &M::msgfilename),
        textMember("msgFileUrl", &M::has_msgfileurl, &M::msgfileurl),
        textMember("mailTitle", &M::has_mailtitle, &M::mailtitle),
    };
    return members;
}

// The members about the channel and the agent, after the sender.
const JsonMembers<ZKQDataInner>& agentMembers() {
    using M = ZKQDataInner;
    static const JsonMembers<M> members{
        textMember("chanType", &M::has_chantype, &M::chantype),
        textMember("agentAccount", &M::has_agentaccount, &M::agentaccount),
        numberMember("agentId", &M::has_agentid, &M::agentid),
        numberMember("transAgentId", &M::has_transagentid, &M::transagentid),
        textMember("userPhone", &M::has_userphone, &M::userphone),
    };
    return members;
}

// Body, date, sender and agent members: what messages and commands share.
void addPushMembers(cJSON* object, const ZKQDataInner& push, bool userSent) {
    // Only the first body is read. A push without one adds no body members; that happens for
    // commands only, because onPushZkqMessage drops such a message before it gets here.
    if (push.msgdata_size() > 0) add_members(object, push.msgdata(0), bodyMembers());
    if (push.has_msgdatecreated()) json_add_text(object, "msgDateCreated", push.msgdatecreated());
    // The sender is useraccount for events 3, 4 and 5, and osunityaccount for event 53 and for
    // commands. When the chosen field is absent, msgSender is left out; the other account is not
    // used in its place.
    if (userSent) {
        if (push.has_useraccount()) json_add_text(object, "msgSender", push.useraccount());
    } else if (push.has_osunityaccount()) {
        json_add_text(object, "msgSender", push.osunityaccount());
    }
    add_members(object, push, agentMembers());
}

}  // namespace

int AsynSendZkqMessage(RVserviceManage& manage, std::uint32_t& clientNo, std::uint32_t event, const char* account,
                       const char* content, bool scramble) {
    // Content is required for event 3 only. With events 1 and 2 it is ignored even when given,
    // because the body is added for event 3 alone.
    const bool known = event == kZkqStartConsultation || event == kZkqFinishConsultation || event == kZkqText;
    if (!present(account) || !known || (event == kZkqText && !present(content))) {
        return rvcode::result(rvcode::REQUEST_BAD_ARGUMENT);
    }
    ZKQDataInner request;
    if (event == kZkqText) {
        MSGDataInner* body = request.add_msgdata();
        body->set_msgtype(1);
        body->set_msgcontent(content);
    }
    request.set_osunityaccount(account);
    request.set_zkqevent(event);
    RequestFrame frame;
    frame.type = kZkqType;
    frame.scramble = scramble;
    frame.traceName = "AsynSendZkqMessage";
    int result = queue_request(manage, clientNo, request, frame);
    RV_TRACE("AsynSendZkqMessage,errcode=%d,protoclientno=%u \n", result, clientNo);
    return result;
}

int onAsynSendZkqMessage(ServiceEvents& events, const MsgLiteInner& envelope) {
    RV_TRACE("onAsynSendZkqMessage,errcode=%u,protoclientno=%u \n", envelope.protoerrorcode(),
             envelope.protoclientno());
    events.onResult(ResultSlot::SendZkqMessage, envelope.protoclientno(), envelope.protoerrorcode());
    return static_cast<int>(envelope.protoerrorcode());
}

int onPushZkqMessage(ServiceEvents& events, const MsgLiteInner& envelope) {
    // Returns the envelope's own code, so an empty push with code 200 gives the same value as a
    // delivered one; the result alone does not tell whether a callback ran.
    if (envelope.protoerrorcode() != rvcode::OK || envelope.protodata().empty()) {
        return static_cast<int>(envelope.protoerrorcode());
    }
    ZKQDataInner push;
    int result = read_payload(envelope, push, "onPushZkqMessage");
    RV_TRACE("onPushZkqMessage,ret=%d,zkqevent=%u", result, push.zkqevent());
    // Here 0 means decoded, whereas this function itself reports success with the OK code.
    if (result != 0) return result;
    const std::uint32_t event = push.zkqevent();
    CallbackJson json = json_object();
    if (isMessageEvent(event)) {
        if (push.msgdata_size() == 0) return rvcode::result(rvcode::OK);
        json_add_version(json.get(), "version", push.version());
        addPushMembers(json.get(), push, event != kDeskMessage);
        json_add_number(json.get(), "zkqEvent", event);
        events.onReceiveZkqMessage(push.version(), json_print(json.get()).c_str());
    } else {
        // Commands carry their number under "event" and have no version, while messages use
        // "zkqEvent" and "version"; a receiver must parse the two forms separately.
        json_add_number(json.get(), "event", event);
        addPushMembers(json.get(), push, false);
        events.onReceiveZkqCmdMessage(event, json_print(json.get()).c_str());
    }
    return rvcode::result(rvcode::OK);
}

void register_customer_service_handlers(RVserviceManage& manage, ServiceEvents& events) {
    // Requests and pushes share type 126, so the same number is registered once for replies and
    // once for pushes.
    manage.SetReplyHandler(kZkqType,
                           [&events](RVserviceManage&, const MsgLiteInner& e) { onAsynSendZkqMessage(events, e); });
    manage.SetPushHandler(kZkqType,
                          [&events](RVserviceManage&, const MsgLiteInner& e) { onPushZkqMessage(events, e); });
}
