#pragma once
// The call script "Common": the call states and the table of transitions
// every call follows. The script holds no behaviour: a session's enter and
// exit actions, chosen by state id, do the work.

#include <cstdint>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmscriptcode.h"

enum CallState : std::uint64_t {
    stIdle = 0,
    stSend100TryWaitUserAlerting = 1,
    stSend180WaitUserAnswer = 3,
    stSend200WaitACK = 5,
    stSendRefuseWaitACK = 7,
    stOutSendInviteWaitCTAlerting = 8,
    stOutRecv180WaitCTAnswer = 9,
    stVoipTalking = 10,
    stSendCancelWait200 = 12,
    stContinueWaitBye200 = 13,
    stEnd = 16,
    stUndefine = 17,
};

inline constexpr const char* kCallScriptName = "Common";

// Adds the table "Common" (initial state 0, second state number 15, 1,024
// state ids) with its states and rules.
void LoadCallScript(fsm::CScriptManager<CallMsg>& manager);
