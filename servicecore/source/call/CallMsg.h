#pragma once
// The one message of the call signalling: a received call frame, an action
// of the local user, a timer expiry, an error a session reports to itself,
// or a message a session sends to the peer. The event id is a code of
// CallEvent_MSG, the status qualifies it (a refusal's cause). A value type:
// the machine queues copies. A message owns the session description it
// carries together with its copies; the last copy releases it.

#include <cstdint>
#include <memory>
#include <string>

#include "servicecore/source/call/FSM/fsmscriptcode.h"

class SdpSession;

enum CallEvent_MSG : std::uint32_t {
    // Received from the service.
    CallMsg_ProtoBuf_Invite = 0,
    CallMsg_ProtoBuf_100Try = 1,
    CallMsg_ProtoBuf_180Ring = 2,
    CallMsg_ProtoBuf_183Processing = 3,
    CallMsg_ProtoBuf_200OK = 4,
    CallMsg_ProtoBuf_202Accept = 5,
    CallMsg_ProtoBuf_ACK = 6,
    CallMsg_ProtoBuf_BYE = 7,
    CallMsg_ProtoBuf_Cancel = 8,
    CallMsg_ProtoBuf_Refer = 9,
    CallMsg_ProtoBuf_Refuse = 10,
    CallMsg_ProtoBuf_Info = 11,
    CallMsg_ProtoBuf_Message = 12,
    CallMsg_ProtoBuf_Reg = 13,
    // A service event that asks for a reply when its call id has no session.
    CallMsg_Service_Query = 14,
    // The local user and the local session; also the messages sent to the peer.
    CallMsg_User_Invite = 15,
    CallMsg_User_100Try = 16,
    CallMsg_User_180Ring = 17,
    CallMsg_User_183Processing = 18,
    CallMsg_User_200OK = 19,
    CallMsg_User_202Accept = 20,
    CallMsg_User_ACK = 21,
    CallMsg_User_BYE = 22,
    CallMsg_User_Cancel = 23,
    CallMsg_User_Refer = 24,
    CallMsg_User_Refuse = 25,
    CallMsg_User_Info = 26,
    CallMsg_User_Message = 27,
    // The reply to CallMsg_Service_Query.
    CallMsg_Service_Reply = 28,
    // The service connection.
    CallMsg_Connector_Resp200 = 29,
    CallMsg_Connector_Err = 30,
    CallMsg_Connector_Expired = 31,
    // The machine itself.
    CallSessionEvt_InternalEvent = 32,
    CallSessionTimer_Expired = 33,
    CallSessionEvt_InterError = 34,
    CallSessionEvt_Undefine = 35,
};

// Call types: 0 voice, 1 video, 2 a call whose audio runs before the answer.
inline constexpr int kCallTypeVoice = 0;
inline constexpr int kCallTypeVideo = 1;
inline constexpr int kCallTypeEarlyAudio = 2;

class CallMsg : public fsm::CMessage {
public:
    CallMsg(std::uint64_t eventId = 0, std::uint64_t status = 0) : fsm::CMessage(eventId, status) {}

    std::int64_t m_CallType = 0;
    std::string m_Callid;
    std::string m_Caller;
    std::string m_Called;
    std::string m_disnumber;
    std::string m_UserDataForInvite;
    std::string m_Cause;  // sent only with CallMsg_Service_Reply
    std::shared_ptr<SdpSession> m_pData;
};

// The event's name for the log, or "Msg_Undefined id(0x..)" for a code
// without one.
std::string callEventName(std::uint64_t eventId);
