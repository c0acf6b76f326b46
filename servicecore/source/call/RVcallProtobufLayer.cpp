/*
 * Translates between call messages and the protobuf frames exchanged with the server. A frame is
 * an envelope whose payload is a call event; two tables pair the event numbers on the wire with
 * the message ids and say whether a session description goes along. Decoding fills m_CallMsg and
 * sets hasEvent_ only when the frame yields a message. Encoding builds the event, serializes it
 * and has PackCallFrame wrap it into m_ReqMessage. Both directions can return 0 without a result,
 * so callers have to check HasEvent() or HasFrame() as well.
 */
#include "servicecore/source/call/RVcallProtobufLayer.h"

#include <memory>

#include "CallEventData.pb.h"
#include "MsgLite.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/call/sdp/SdpTypes.h"
#include "servicecore/source/dravikinterface.h"

namespace {

// How a received callevent becomes a call message.
struct InboundRow {
    std::uint32_t callevent;
    CallEvent_MSG event;
    const char* sdpLabel;  // null: the description is not read
};

// A number that is not listed here, such as 5 or 16, is ignored by DecodeCallFrame without an
// error. A new inbound event needs its row here, and a label if its description is to be read.
constexpr InboundRow kInbound[] = {
    {1, CallMsg_ProtoBuf_Invite, "onCalleeReceivedInvite"},
    {2, CallMsg_ProtoBuf_180Ring, "onCallerReceivedAlerting"},
    {3, CallMsg_ProtoBuf_183Processing, "onReceivedCallProceeding183"},
    {4, CallMsg_ProtoBuf_200OK, "onReceived200OK"},
    {6, CallMsg_ProtoBuf_ACK, "onReceivedACK"},
    {7, CallMsg_ProtoBuf_BYE, nullptr},
    {8, CallMsg_ProtoBuf_Cancel, nullptr},
    {10, CallMsg_ProtoBuf_Refuse, nullptr},
    {13, CallMsg_ProtoBuf_100Try, nullptr},
    {15, CallMsg_Service_Query, nullptr},
};

// How a session's message leaves as a callevent.
struct OutboundRow {
    CallEvent_MSG event;
    std::uint32_t callevent;
    const char* sdpLabel;  // null: no description is sent
};

// Events with a counterpart in kInbound use the same number in both tables and must stay in step:
// an invite is 1 and a 200OK is 4 either way. Query and reply differ, 15 coming in and 16 going
// out.
constexpr OutboundRow kOutbound[] = {
    {CallMsg_User_Invite, 1, "CallerInvite"},
    {CallMsg_User_100Try, 13, nullptr},
    {CallMsg_User_180Ring, 2, "CalleeAlerting"},
    {CallMsg_User_200OK, 4, "Send200OK"},
    {CallMsg_User_ACK, 6, "SendACK"},
    {CallMsg_User_BYE, 7, "releaseCall"},
    {CallMsg_User_Cancel, 8, nullptr},
    {CallMsg_User_Refuse, 10, nullptr},
    {CallMsg_Service_Reply, 16, nullptr},
};

const InboundRow* inboundRow(std::uint32_t callevent) {
    for (const InboundRow& row : kInbound) {
        if (row.callevent == callevent) return &row;
    }
    return nullptr;
}

const OutboundRow* outboundRow(std::uint64_t event) {
    for (const OutboundRow& row : kOutbound) {
        if (row.event == event) return &row;
    }
    return nullptr;
}

void setWhenGiven(const std::string& text, void (CallEventDataInner::*setter)(const std::string&),
                  CallEventDataInner& event) {
    // An empty text leaves the field unset rather than sending it empty, so the decoder's has_
    // test is false at the other end.
    if (!text.empty()) (event.*setter)(text);
}

}  // namespace

int RVcallProtobufLayer::DecodeCallFrame(const std::uint8_t* bytes, std::size_t length) {
    // Cleared first and set again only at the very end, so that every early return leaves the
    // layer without an event, even if it decoded one before.
    hasEvent_ = false;
    MsgLiteInner envelope;
    if (MsgLiteBuffer::Parse(&envelope, bytes, length) != 0) return kCodecFailed;
    if (!envelope.has_prototype()) return 0;
    RV_TRACE("prototype=%u \n", envelope.prototype());
    // A client number marks the frame as a reply to a request. Its payload is parsed only to see
    // whether it is well formed; it never becomes a call message.
    if (envelope.has_protoclientno()) {
        RV_TRACE("prototype=%u,protoerrorcode=%u,protoclientno=%u \n", envelope.prototype(), envelope.protoerrorcode(),
                 envelope.protoclientno());
        CallEventDataInner reply;
        return MsgLiteBuffer::Parse(&reply, envelope.protodata()) == 0 ? 0 : kCodecFailed;
    }
    CallEventDataInner event;
    if (MsgLiteBuffer::Parse(&event, envelope.protodata()) != 0) return kCodecFailed;
    RV_TRACE("proto callid=%s,callevent=%u,calltype=%d,Caller=%s,Called=%s,disnumber=%s,UserData=%s\r\n",
             event.callid().c_str(), event.callevent(), static_cast<int>(event.calltype()), event.caller().c_str(),
             event.called().c_str(), event.disnumber().c_str(), event.userdata().c_str());
    // The type is tested after the payload has been parsed, so a frame of another type returns 0
    // if its payload parses as a call event and kCodecFailed if not.
    if (envelope.prototype() != kCallType) return 0;
    const InboundRow* row = inboundRow(event.callevent());
    if (!row) return 0;
    CallMsg& message = m_CallMsg;
    message.SetID(row->event);
    message.m_Callid = event.callid();
    // Optional fields are written only when the frame has them; otherwise m_CallMsg keeps what it
    // held. TcpProtolBufEventReport therefore uses a new layer for each frame.
    if (event.has_caller()) message.m_Caller = event.caller();
    if (event.has_called()) message.m_Called = event.called();
    if (row->event != CallMsg_Service_Query) {
        message.m_CallType = event.calltype();
        if (event.has_disnumber()) message.m_disnumber = event.disnumber();
    }
    if (row->event == CallMsg_ProtoBuf_Invite) {
        if (event.has_userdata()) message.m_UserDataForInvite = event.userdata();
        RV_TRACE(
            "<%s>onCalleeReceivedInvite,isvoipcall=%d,m_Caller=%s,m_Called=%s,m_disnumber=%s,"
            "m_UserDataForInvite=%s\r\n",
            message.m_Callid.c_str(), static_cast<int>(message.m_CallType), message.m_Caller.c_str(),
            message.m_Called.c_str(), message.m_disnumber.c_str(), message.m_UserDataForInvite.c_str());
    }
    if (row->event == CallMsg_ProtoBuf_Refuse) {
        // The cause travels as text. If no number from 0 to UINT32_MAX can be read from it, the
        // status is 0.
        message.SetStatus(static_cast<std::uint64_t>(leadingNumber(event.cause(), 0, UINT32_MAX).value_or(0)));
    }
    // A description is read only for events with a label; one that comes with a BYE, for example,
    // is skipped. The message holds it by shared pointer, so it can outlive this layer.
    if (row->sdpLabel && event.has_sdp()) {
        auto description = std::make_shared<SdpSession>();
        ProtobufToSdp(event.sdp(), *description);
        message.m_pData = description;
        RV_TRACE("<%s>%s,sdp:\r\n%s\r\n", message.m_Callid.c_str(), row->sdpLabel, description->encode().c_str());
    }
    hasEvent_ = true;
    return 0;
}

int RVcallProtobufLayer::EncodeCallMsg(std::uint32_t clientNo, const CallMsg& message) {
    m_ClientNo = clientNo;
    RV_TRACE("msgid=%u,type=%u,Callid=%s,Caller=%s,Called=%s \n", static_cast<unsigned>(message.GetID()),
             static_cast<unsigned>(message.m_CallType), message.m_Callid.c_str(), message.m_Caller.c_str(),
             message.m_Called.c_str());
    const OutboundRow* row = outboundRow(message.GetID());
    // A message without a row is not an error: nothing is built and the result is 0, the same as
    // after success.
    if (!row) return 0;
    CallEventDataInner event;
    event.set_callevent(row->callevent);
    event.set_callid(message.m_Callid);
    setWhenGiven(message.m_Caller, &CallEventDataInner::set_caller, event);
    setWhenGiven(message.m_Called, &CallEventDataInner::set_called, event);
    if (row->event != CallMsg_Service_Reply)
        setWhenGiven(message.m_disnumber, &CallEventDataInner::set_disnumber, event);
    switch (row->event) {
    case CallMsg_User_Invite:
        event.set_isvoipcall(static_cast<std::uint32_t>(message.m_CallType));
        setWhenGiven(message.m_UserDataForInvite, &CallEventDataInner::set_userdata, event);
        RV_TRACE("<%s>CallerInvite,isvoipcall=%d,m_Caller=%s,m_Called=%s,m_disnumber=%s,m_UserDataForInvite=%s\r\n",
                 message.m_Callid.c_str(), static_cast<int>(message.m_CallType), message.m_Caller.c_str(),
                 message.m_Called.c_str(), message.m_disnumber.c_str(), message.m_UserDataForInvite.c_str());
        break;
    // Written as decimal text, the form DecodeCallFrame reads back: status 486 leaves as "486" and
    // arrives as 486.
    case CallMsg_User_Refuse: event.set_cause(std::to_string(message.GetStatus())); break;
    case CallMsg_Service_Reply: event.set_cause(message.m_Cause); break;
    default: break;
    }
    // The label only allows a description; without m_pData the event leaves without one. If the
    // conversion fails, the whole message is given up and no frame is packed.
    if (row->sdpLabel && message.m_pData) {
        RV_TRACE("<%s>%s,sdp:\r\n%s\r\n", message.m_Callid.c_str(), row->sdpLabel, message.m_pData->encode().c_str());
        if (SdpToProtobuf(message.m_pData.get(), event.mutable_sdp()) != 0) return kSdpNotConverted;
    }
    // Only complete events leave.
    MsgLiteBuffer payload;
    if (!event.IsInitialized() || MsgLiteBuffer::Serialize(&payload, &event) != 0) return kCodecFailed;
    return PackCallFrame(clientNo, kCallType, payload.data(), payload.size(), message.m_Callid);
}

// Knows nothing of call events: any serialized payload can be wrapped under its type. m_ReqMessage
// is written only after the envelope has been serialized, so a failure leaves it as it was.
int RVcallProtobufLayer::PackCallFrame(std::uint32_t clientNo, std::uint32_t type, const std::uint8_t* payload,
                                       std::size_t length, const std::string& callId) {
    MsgLiteInner envelope;
    envelope.set_prototype(type);
    envelope.set_protodata(payload, length);
    envelope.set_protoclientno(clientNo);
    MsgLiteBuffer frame;
    if (MsgLiteBuffer::Serialize(&frame, &envelope) != 0) return kEnvelopeNotWritten;
    m_ReqMessage.SetData(frame.data(), frame.size());
    // The call id accompanies the record outside the frame bytes, so the call can be identified
    // without decoding the frame.
    m_ReqMessage.SetFile(reinterpret_cast<const std::uint8_t*>(callId.data()), callId.size());
    m_ReqMessage.clientNo = static_cast<std::int32_t>(envelope.protoclientno());
    m_ReqMessage.type = envelope.prototype();
    return 0;
}
