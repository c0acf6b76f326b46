/*
 * Builds the table that decides which state a call enters on which event. It holds transitions
 * alone: nothing here sends a message, starts a timer or touches media. Both directions begin in
 * stIdle, where a local invite opens the outgoing path and a received one the incoming path; they
 * meet in stVoipTalking and finish in stEnd.
 */
#include "servicecore/source/call/CallScript.h"

#include <memory>

namespace {

using Manager = fsm::CScriptManager<CallMsg>;

// Kept by the table, read by nothing.
constexpr std::uint64_t kSecondStateNumber = 15;

// The number is what rules refer to as their next state; the name is passed along as text and has
// to be kept equal to it by hand.
std::unique_ptr<fsm::CScriptState<CallMsg>> state(CallState id, const char* name) {
    return std::make_unique<fsm::CScriptState<CallMsg>>(id, name);
}

// On the event, with any status, go to the next state.
std::unique_ptr<fsm::CScriptRule<CallMsg>> on(CallEvent_MSG event, CallState next) {
    // Because any status matches, a refusal's cause, for example, does not influence the path.
    return std::make_unique<fsm::CScriptRule<CallMsg>>(event, fsm::kAnyStatus, next);
}

}  // namespace

// The order of the chain matters: a rule names no state of its own, so it must follow the state it
// belongs to. An answered outgoing call runs from stIdle through stOutSendInviteWaitCTAlerting
// and, on 180 or 183, stOutRecv180WaitCTAnswer to stVoipTalking on 200. The same 200 ends the call
// in stSendCancelWait200 and stContinueWaitBye200. A local BYE before the answer counts as a
// cancel on the outgoing side and as a refusal on the incoming one. The four states that wait for
// the peer's last reply or ACK also go to stEnd on a timer expiry or connection error.
void LoadCallScript(Manager& manager) {
    // clang-format off
    manager + std::make_unique<fsm::CScriptTable<CallMsg>>(kCallScriptName, stIdle, kSecondStateNumber, 1024)
        + state(stIdle, "stIdle")
            + on(CallMsg_User_Invite, stOutSendInviteWaitCTAlerting)
            + on(CallMsg_ProtoBuf_Invite, stSend100TryWaitUserAlerting)
        + state(stSend100TryWaitUserAlerting, "stSend100TryWaitUserAlerting")
            + on(CallMsg_User_180Ring, stSend180WaitUserAnswer)
            + on(CallMsg_User_Refuse, stSendRefuseWaitACK)
            + on(CallMsg_User_BYE, stSendRefuseWaitACK)
            + on(CallMsg_ProtoBuf_Cancel, stSendRefuseWaitACK)
            + on(CallSessionEvt_InterError, stEnd)
        + state(stSend180WaitUserAnswer, "stSend180WaitUserAnswer")
            + on(CallMsg_User_200OK, stSend200WaitACK)
            + on(CallMsg_User_Refuse, stSendRefuseWaitACK)
            + on(CallMsg_User_BYE, stSendRefuseWaitACK)
            + on(CallMsg_ProtoBuf_Cancel, stSendRefuseWaitACK)
            + on(CallSessionTimer_Expired, stEnd)
        + state(stSend200WaitACK, "stSend200WaitACK")
            + on(CallMsg_ProtoBuf_ACK, stVoipTalking)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_Connector_Err, stEnd)
            + on(CallSessionEvt_InterError, stEnd)
        + state(stSendRefuseWaitACK, "stSendRefuseWaitACK")
            + on(CallMsg_ProtoBuf_ACK, stEnd)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_Connector_Err, stEnd)
        + state(stOutSendInviteWaitCTAlerting, "stOutSendInviteWaitCTAlerting")
            + on(CallMsg_ProtoBuf_180Ring, stOutRecv180WaitCTAnswer)
            + on(CallMsg_ProtoBuf_183Processing, stOutRecv180WaitCTAnswer)
            + on(CallMsg_User_Cancel, stSendCancelWait200)
            + on(CallMsg_ProtoBuf_Refuse, stEnd)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_User_BYE, stSendCancelWait200)
            + on(CallMsg_Connector_Err, stEnd)
            + on(CallSessionEvt_InterError, stEnd)
        + state(stOutRecv180WaitCTAnswer, "stOutRecv180WaitCTAnswer")
            + on(CallMsg_ProtoBuf_200OK, stVoipTalking)
            + on(CallMsg_User_Cancel, stSendCancelWait200)
            + on(CallMsg_ProtoBuf_Refuse, stEnd)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_User_BYE, stSendCancelWait200)
        + state(stVoipTalking, "stVoipTalking")
            + on(CallMsg_ProtoBuf_BYE, stEnd)
            + on(CallMsg_User_BYE, stContinueWaitBye200)
            + on(CallSessionEvt_InterError, stEnd)
        + state(stContinueWaitBye200, "stContinueWaitBye200")
            + on(CallMsg_ProtoBuf_200OK, stEnd)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_Connector_Err, stEnd)
        + state(stSendCancelWait200, "stSendCancelWait200")
            + on(CallMsg_ProtoBuf_200OK, stEnd)
            + on(CallSessionTimer_Expired, stEnd)
            + on(CallMsg_Connector_Err, stEnd)
        + state(stUndefine, "stUndefine")
            + on(CallSessionTimer_Expired, stEnd)
        + state(stEnd, "stEnd")
            + on(CallSessionEvt_InterError, stEnd);
    // clang-format on
}
