#pragma once
// One call. The call state machine creates a session for each invite (the
// local user's or the peer's), feeds it every message of its call through
// the script "Common", and deletes it once it reaches "stEnd". All of a
// call's behaviour lies in the enter and exit actions chosen by state id:
// sending call messages to the peer, the session's one timer, the media
// channels and streams, the session descriptions and the notifications.
//
// A session runs on the call event thread only. Its channel and capture ids
// are also read by other threads (DTMF, statistics, camera selection, the
// media callbacks), so they are atomic; the machine keeps the session alive
// for those readers under its session lock.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/CallSessionMedia.h"
#include "servicecore/source/call/FSM/fsmobject.h"

class CallSessionHost;

class RVcallsession : public fsm::CFsmObject<CallMsg>, public CallSessionMedia {
public:
    // machine may be null for a session that only negotiates (tests).
    RVcallsession(CallSessionHost* machine, std::uint64_t objectId, const fsm::CScriptTable<CallMsg>* table,
                  const std::string& callId, const CallCodecFlags& codecs = {});

    bool OnEnterState(CallMsg& message) override;
    bool OnExitState(CallMsg& message) override;
    bool OnUnexpectedMessage(CallMsg& message) override;

    // Stops the call's streams and deletes its channels without a frame or
    // a notification: the machine is stopping.
    void EndQuietly();

    std::atomic<int> m_channelidVideo{-1};
    std::atomic<int> m_captureDeviceId{-1};
    std::atomic<int> m_channelidAudio{-1};
    const std::string m_Callid;
    CallSessionHost* const m_pCallStateMachine;
    std::string m_Caller;
    std::string m_disnumber;
    std::string m_Called;
    int m_CallType = kCallTypeVoice;
    int m_TimerID = 0;

private:
    CallSessionHost& machine() const { return *m_pCallStateMachine; }

    // A fresh message to the peer: the code, the call id and the parties.
    CallMsg messageToPeer(CallEvent_MSG code, std::uint64_t status = 0) const;
    // Encodes the message and queues its frame; what the encoding or the
    // queue answers changes nothing for the call.
    void SendCallMsg(const CallMsg& message);
    void SendToPeer(CallEvent_MSG code, std::uint64_t status = 0) { SendCallMsg(messageToPeer(code, status)); }
    void SendToMyself(std::uint64_t status);
    void StartSessionTimer(std::int64_t milliseconds);
    void StopSessionTimer();
    // Creates the audio channel (and the video channel of a video call) on
    // local ports; false, after reporting an internal error, when a channel
    // cannot be created.
    bool OpenMediaChannels(const char* handler);
    void DeleteMediaChannels();
    // The audio of a call type 2 while it rings.
    void StartEarlyAudio();
    void StopEarlyAudio();
    // The video of a talking call: false, after reporting an internal
    // error, when the negotiated codec is missing.
    bool StartVideo();
    void StopTalkingMedia();

    void HandleEnterSend100TryWaitUserAlerting(CallMsg& message);
    void HandleExitSend100TryWaitUserAlerting(CallMsg& message);
    void HandleEnterSend180WaitUserAnswer(CallMsg& message);
    void HandleExitSend180WaitUserAnswer(CallMsg& message);
    void HandleEnterSend200WaitACK(CallMsg& message);
    void HandleExitSend200WaitACK(CallMsg& message);
    void HandleEnterSendRefuseWaitACK(CallMsg& message);
    void HandleEnterOutSendInviteWaitCTAlerting(CallMsg& message);
    void HandleExitOutSendInviteWaitCTAlerting(CallMsg& message);
    void HandleEnterOutRecv180WaitCTAnswer(CallMsg& message);
    void HandleExitOutRecv180WaitCTAnswer(CallMsg& message);
    void HandleEnterVoipTalking(CallMsg& message);
    void HandleExitVoipTalking(CallMsg& message);
    void HandleEnterSendCancelWait200(CallMsg& message);
    void HandleEnterContinueWaitBye200(CallMsg& message);
    void HandleEnterEnd(CallMsg& message);
};
