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
#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/sdp/SdpTypes.h"

class RVCallStateMachine;

// The codecs and feedback a call may use, copied from the machine's
// settings when the session is made.
struct CallCodecFlags {
    bool pcmu = true;
    bool pcma = true;
    bool g729 = true;
    bool silk = true;
    bool ilbc = true;
    bool amr = true;
    bool h264 = true;
    bool audioNack = true;
    bool videoNack = true;
};

class RVcallsession : public fsm::CFsmObject<CallMsg> {
public:
    // machine may be null for a session that only negotiates (tests).
    RVcallsession(RVCallStateMachine* machine, std::uint64_t objectId, const fsm::CScriptTable<CallMsg>* table,
                  const std::string& callId, const CallCodecFlags& codecs = {});

    bool OnEnterState(CallMsg& message) override;
    bool OnExitState(CallMsg& message) override;
    bool OnUnexpectedMessage(CallMsg& message) override;

    bool HaveAudio() const { return m_RtpHasAudio; }
    void SetRtpHasAudio() { m_RtpHasAudio = true; }
    bool HaveVideo() const { return m_RtpHasVideo; }
    // Video runs in the talking call: offered, and not declined (port 0) by the peer.
    bool VideoTalks() const { return m_RtpHasVideo && m_RemoteVideoPort != 0; }
    void SetRtpHasVideo(bool value) { m_RtpHasVideo = value; }
    bool HaveAudioNack() const { return m_HasAudioNack; }
    void SetHasAudioNack(bool value) { m_HasAudioNack = value; }
    bool HaveVideoNack() const { return m_HasVideoNack; }
    void SetHasVideoNack(bool value) { m_HasVideoNack = value; }
    std::uint16_t GetLocalAudioPort() const { return m_LocalAudioPort; }
    void SetLocalAudioPort(std::uint16_t port) { m_LocalAudioPort = port; }
    std::uint16_t GetLocalVideoPort() const { return m_LocalVideoPort; }
    void SetLocalVideoPort(std::uint16_t port) { m_LocalVideoPort = port; }
    std::uint16_t GetRemoteAudioPort() const { return m_RemoteAudioPort; }
    void SetRemoteAudioPort(std::uint16_t port) { m_RemoteAudioPort = port; }
    std::uint16_t GetRemoteVideoPort() const { return m_RemoteVideoPort; }
    void SetRemoteVideoPort(std::uint16_t port) { m_RemoteVideoPort = port; }
    std::string GetRemoteRtpIP() const { return m_RemoteRtpIP; }
    void SetRemoteRtpIP(const std::string& ip) { m_RemoteRtpIP = ip; }
    std::string GetRemoteVideoRtpIP() const { return m_RemoteVideoRtpIP; }
    void SetRemoteVideoRtpIP(const std::string& ip) { m_RemoteVideoRtpIP = ip; }
    int GetRtpAudioPT() const { return m_RtpAudioPT; }
    void SetRtpAudioPT(int payloadType) { m_RtpAudioPT = payloadType; }
    int GetRtpAudioCodec() const { return m_RtpAudioCodec; }
    void SetRtpAudioCodec(int codec) { m_RtpAudioCodec = codec; }
    int GetRtpVideoPT() const { return m_RtpVideoPT; }
    void SetRtpVideoPT(int payloadType) {
        m_RtpVideoPT = payloadType;
        m_RtpHasVideo = true;
    }
    int GetRtpVideoCodec() const { return m_RtpVideoCodec; }
    void SetRtpVideoCodec(int codec) {
        m_RtpVideoCodec = codec;
        m_RtpHasVideo = true;
    }
    int GetRtp2833PT() const { return m_Rtp2833PT; }
    void SetRtp2833PT(int payloadType) { m_Rtp2833PT = payloadType; }

    // The first codec of the peer's list with exactly this name, or an empty
    // one (mRate 0).
    Codec GetCodecByName(const std::string& name) const;

    // Stops the call's streams and deletes its channels without a frame or
    // a notification: the machine is stopping.
    void EndQuietly();

    std::atomic<int> m_channelidVideo{-1};
    std::atomic<int> m_captureDeviceId{-1};
    std::atomic<int> m_channelidAudio{-1};
    const std::string m_Callid;
    std::vector<Codec> m_CodecList;
    RVCallStateMachine* const m_pCallStateMachine;
    std::string m_Caller;
    std::string m_disnumber;
    std::string m_Called;
    int m_CallType = kCallTypeVoice;
    // The user data of an outgoing invite, taken when the call was placed.
    std::string m_UserDataForInvite;
    std::vector<int> m_VideoFormats;
    bool m_IsCaller = false;
    bool m_RtpHasAudio = false;
    bool m_RtpHasVideo = false;
    int m_RemoteHold = 0;
    bool m_HasAudioNack = false;
    bool m_HasVideoNack = false;
    bool m_HasG711;
    bool m_HasPCMA;
    bool m_HasG729;
    bool m_HasSILK;
    bool m_HasILBC;
    bool m_HasAMR;
    bool m_HasH263 = false;
    bool m_HasH2631998 = false;
    bool m_HasX264;
    bool m_bAUDIO_RTCP_NACK;
    bool m_bVIDEO_RTCP_NACK;
    std::uint16_t m_LocalAudioPort = 0;
    std::uint16_t m_LocalVideoPort = 0;
    std::string m_RemoteRtpIP;
    std::string m_RemoteVideoRtpIP;
    std::uint16_t m_RemoteAudioPort = 0;
    std::uint16_t m_RemoteVideoPort = 0;
    int m_RtpAudioPT = -1;
    int m_RtpAudioCodec = -1;
    int m_RtpVideoPT = -1;
    int m_RtpVideoCodec = -1;
    int m_Rtp2833PT = -1;
    int m_TimerID = 0;
    // Set once the application heard that the call was released.
    bool m_ReleaseNotified = false;

private:
    RVCallStateMachine& machine() const { return *m_pCallStateMachine; }

    // A fresh message to the peer: the code, the call id and the parties.
    CallMsg messageToPeer(CallEvent_MSG code, std::uint64_t status = 0) const;
    // Encodes and queues the message; false when it made no frame or the
    // request queue refused it.
    bool SendCallMsg(const CallMsg& message);
    bool SendToPeer(CallEvent_MSG code, std::uint64_t status = 0) { return SendCallMsg(messageToPeer(code, status)); }
    void SendToMyself(std::uint64_t status);
    void StartSessionTimer(std::int64_t milliseconds);
    void StopSessionTimer();
    // Creates the audio channel (and the video channel of a video call) on
    // local ports; false, after reporting an internal error, when a channel
    // or a port is missing.
    bool OpenMediaChannels(const char* handler);
    void DeleteMediaChannels();
    // The audio of a call type 2 while it rings.
    void StartEarlyAudio();
    void StopEarlyAudio();
    // The video of a talking call: false, after reporting an internal
    // error, when the negotiated codec is missing.
    bool StartVideo();
    void StopTalkingMedia();

    // Each notification of the end of the call reaches the application once.
    void NotifyReleased();
    void NotifyReleasedWithReason(std::int64_t reason);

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

    // A refusal sent for an invite that cannot be answered.
    static constexpr std::uint64_t kCauseNotAcceptable = 488;
};
