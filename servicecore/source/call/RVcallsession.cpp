// The call session: its own operations, the dispatch of the enter and exit
// actions, and the actions of the incoming-call states 1, 3, 5 and 7.

#include "servicecore/source/call/RVcallsession.h"

#include <memory>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/CallSessionHost.h"
#include "servicecore/source/call/MediaForwarders.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/call/SdpOfferAnswer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/dravikinterface.h"

namespace {
// The user has 60000 ms, so 60 s, to answer an incoming call; after that the exit action of
// stSend180WaitUserAnswer refuses it.
constexpr std::int64_t kRingingMs = 60000;
constexpr std::int64_t kAnswerAckMs = 35000;
constexpr std::int64_t kRefusalAckMs = 35000;
// Counted in seconds, unlike the limits above, and set on the audio channel alone.
constexpr int kPacketTimeoutSeconds = 20;
// Sent with each refusal, whether the user declined or a timer ran out; 603 is the SIP status for
// Decline.
constexpr std::uint64_t kCauseDeclined = 603;
}  // namespace

RVcallsession::RVcallsession(CallSessionHost* machine, std::uint64_t objectId, const fsm::CScriptTable<CallMsg>* table,
                             const std::string& callId, const CallCodecFlags& codecs)
    : fsm::CFsmObject<CallMsg>(objectId, table),
      CallSessionMedia(codecs),
      m_Callid(callId),
      m_pCallStateMachine(machine) {}

// GetState() already names the new state here. The previous state's timer is stopped before the
// dispatch because a handler may start its own and m_TimerID has room for one id; stopping it
// afterwards would end the new timer instead.
bool RVcallsession::OnEnterState(CallMsg& message) {
    StopSessionTimer();
    RV_TRACE("<%-64s> --- enter state: <%s>", m_Callid.c_str(), GetStateName().c_str());
    switch (GetState()) {
    case stSend100TryWaitUserAlerting: HandleEnterSend100TryWaitUserAlerting(message); break;
    case stSend180WaitUserAnswer: HandleEnterSend180WaitUserAnswer(message); break;
    case stSend200WaitACK: HandleEnterSend200WaitACK(message); break;
    case stSendRefuseWaitACK: HandleEnterSendRefuseWaitACK(message); break;
    case stOutSendInviteWaitCTAlerting: HandleEnterOutSendInviteWaitCTAlerting(message); break;
    case stOutRecv180WaitCTAnswer: HandleEnterOutRecv180WaitCTAnswer(message); break;
    case stVoipTalking: HandleEnterVoipTalking(message); break;
    case stSendCancelWait200: HandleEnterSendCancelWait200(message); break;
    case stContinueWaitBye200: HandleEnterContinueWaitBye200(message); break;
    case stEnd: HandleEnterEnd(message); break;
    default: break;
    }
    return false;
}

// GetState() still names the state being left, and the message is the one that causes the move, so
// the handlers choose their clean-up by its id. The waiting states after a refusal, a cancel or a
// BYE have no case here, because the release was reported before the wait began.
bool RVcallsession::OnExitState(CallMsg& message) {
    RV_TRACE("<%-64s> --- exit state: <%s>", m_Callid.c_str(), GetStateName().c_str());
    switch (GetState()) {
    case stSend100TryWaitUserAlerting: HandleExitSend100TryWaitUserAlerting(message); break;
    case stSend180WaitUserAnswer: HandleExitSend180WaitUserAnswer(message); break;
    case stSend200WaitACK: HandleExitSend200WaitACK(message); break;
    case stOutSendInviteWaitCTAlerting: HandleExitOutSendInviteWaitCTAlerting(message); break;
    case stOutRecv180WaitCTAnswer: HandleExitOutRecv180WaitCTAnswer(message); break;
    case stVoipTalking: HandleExitVoipTalking(message); break;
    default: break;
    }
    return true;
}

// The message is traced and dropped; the session's fields and its timer stay as they are.
bool RVcallsession::OnUnexpectedMessage(CallMsg& message) {
    RV_TRACE("<%s>[warnning] Recv Unexpected msg<%s><%d> at state<%s>", m_Callid.c_str(),
             callEventName(message.GetID()).c_str(), static_cast<int>(message.GetStatus()), GetStateName().c_str());
    return true;
}

CallMsg RVcallsession::messageToPeer(CallEvent_MSG code, std::uint64_t status) const {
    CallMsg message(code, status);
    message.m_Callid = m_Callid;
    message.m_Caller = m_Caller;
    message.m_Called = m_Called;
    return message;
}

void RVcallsession::SendCallMsg(const CallMsg& message) {
    RVcallProtobufLayer layer;
    // The result only feeds the trace below. It cannot decide about the queue, since an event
    // without a frame also gives 0.
    const int result = layer.EncodeCallMsg(machine().GetClientNo(), message);
    // An event that made no frame stays off the request queue.
    if (layer.HasFrame()) machine().PutReqMessage(layer.m_ReqMessage);
    RV_TRACE("<%s> --> %-30s  status<%d> Send msg ", m_Callid.c_str(), callEventName(message.GetID()).c_str(),
             static_cast<int>(message.GetStatus()));
    if (!layer.HasFrame()) RV_TRACE("<%s> no frame made, ret=%d", m_Callid.c_str(), result);
}

// Turns a failure inside an action into a message of this call instead of cleaning up on the spot.
// The clean-up belongs to the exit action that meets CallSessionEvt_InterError, so callers return
// right after this and leave open channels to it.
void RVcallsession::SendToMyself(std::uint64_t status) {
    CallMsg message(CallSessionEvt_InterError, status);
    message.m_Callid = m_Callid;
    RV_TRACE("<%-64s> --> %-30s status<%d> Send to Myself", m_Callid.c_str(), callEventName(message.GetID()).c_str(),
             static_cast<int>(status));
    machine().PutCallMsg(message);
}

void RVcallsession::StartSessionTimer(std::int64_t milliseconds) {
    m_TimerID = machine().StartTimer(m_Callid, milliseconds);
}

void RVcallsession::StopSessionTimer() { machine().StopTimer(m_TimerID); }

// On false the internal error has been sent already, so the caller must not report it again. An
// audio channel that was opened before the video channel failed stays open until
// DeleteMediaChannels() runs.
bool RVcallsession::OpenMediaChannels(const char* handler) {
    MediaLayer& media = machine().media();
    int audio = -1;
    int result = RVML_audio_create_channel(media, audio, false);
    // The member is atomic, so the id is received in a plain int and copied over. This happens
    // before the result is checked, so DeleteMediaChannels() sees whatever id the call left.
    m_channelidAudio = audio;
    if (result < 0) {
        RV_TRACE("<%-64s>%s,RVML_audio_create_channel,audio,ret=%d", m_Callid.c_str(), handler, result);
        SendToMyself(0);
        return false;
    }
    RVML_set_packet_timeout_noti(media, audio, kPacketTimeoutSeconds);
    const int audioPort = machine().GetNextLocalPort();
    m_LocalAudioPort = static_cast<std::uint16_t>(audioPort);
    // The receiver takes two neighbouring ports: if the machine hands out 20000, the channel gets
    // 20000 and 20001. Only the first is kept in the session.
    RVML_set_local_receiver(media, audio, audioPort, audioPort + 1);
    if (!HaveVideo()) return true;
    int video = -1;
    result = RVML_audio_create_channel(media, video, true);
    m_channelidVideo = video;
    if (result < 0) {
        RV_TRACE("<%-64s>%s,RVML_audio_create_channel,video,ret=%d", m_Callid.c_str(), handler, result);
        SendToMyself(0);
        return false;
    }
    const int videoPort = machine().GetNextLocalPort();
    m_LocalVideoPort = static_cast<std::uint16_t>(videoPort);
    RVML_video_set_local_receiver(media, video, videoPort, videoPort + 1);
    return true;
}

// May run more than once for a call, for example in an exit action and again on entering stEnd. An
// id below 0, the starting value, means there is no channel to delete, and the value the delete
// call leaves in the local variable is written back for the next run.
void RVcallsession::DeleteMediaChannels() {
    MediaLayer& media = machine().media();
    if (int audio = m_channelidAudio; audio >= 0) {
        RVML_delete_channel(media, audio, false);
        m_channelidAudio = audio;
    }
    if (int video = m_channelidVideo; HaveVideo() && video >= 0) {
        RVML_delete_channel(media, video, true);
        m_channelidVideo = video;
    }
}

// The state tells which streams can be running: all of them while talking, early audio only in the
// two outgoing states before the answer, none elsewhere. They are stopped before their channels
// are deleted.
void RVcallsession::EndQuietly() {
    if (GetState() == stVoipTalking) {
        StopTalkingMedia();
    } else if (m_CallType == kCallTypeEarlyAudio &&
               (GetState() == stOutSendInviteWaitCTAlerting || GetState() == stOutRecv180WaitCTAnswer)) {
        StopEarlyAudio();
    }
    DeleteMediaChannels();
}

// The peer's invite. An invite without a description, or whose audio no
// codec allowed here can answer, ends at once and never rings: answered, it
// could carry no sound.
void RVcallsession::HandleEnterSend100TryWaitUserAlerting(CallMsg& message) {
    if (!message.m_pData) {
        RV_TRACE("<%-64s>HandleEnterSend100TryWaitUserAlerting,msg.m_pData == NULL", m_Callid.c_str());
        SendToMyself(0);
        return;
    }
    // Decoding has to come before the notification, because HaveVideo() then tells the user
    // whether this is a video or a voice call.
    DecodeSdpToSession(*message.m_pData, this);
    message.m_pData.reset();
    SendToPeer(CallMsg_User_100Try);
    machine().FireIncomingCall(HaveVideo() ? kCallTypeVideo : kCallTypeVoice, m_Callid, m_Called);
}

// Only a cancel by the peer needs work here: it is confirmed with a 200 OK and the release is
// reported. No channel exists yet, so there is none to delete.
void RVcallsession::HandleExitSend100TryWaitUserAlerting(CallMsg& message) {
    if (message.GetID() != CallMsg_ProtoBuf_Cancel) return;
    SendToPeer(CallMsg_User_200OK);
    machine().FireCallReleased(m_Callid);
}

void RVcallsession::HandleEnterSend180WaitUserAnswer(CallMsg&) {
    SendToPeer(CallMsg_User_180Ring);
    StartSessionTimer(kRingingMs);
}

// A cancel is confirmed, while a timeout is turned into a refusal with 603 and reported with
// reason 0. The user's own decision needs nothing here, since the next state's enter action sends
// the frame for it.
void RVcallsession::HandleExitSend180WaitUserAnswer(CallMsg& message) {
    if (message.GetID() == CallMsg_ProtoBuf_Cancel) {
        SendToPeer(CallMsg_User_200OK);
        machine().FireCallReleased(m_Callid);
    } else if (message.GetID() == CallSessionTimer_Expired) {
        SendToPeer(CallMsg_User_Refuse, kCauseDeclined);
        machine().FireCallReleasedWithReason(m_Callid, 0);
    }
}

// The user answers: channels, then the answer with the 200 OK.
void RVcallsession::HandleEnterSend200WaitACK(CallMsg&) {
    CallMsg answer = messageToPeer(CallMsg_User_200OK);
    // The channels come first because opening them chooses the local ports, which the session
    // passed to BuilderSdpResponse() carries. On failure no 200 OK goes out, and the exit action
    // below cleans up after the internal error.
    if (!OpenMediaChannels("HandleEnterSend200WaitACK")) return;
    auto description = std::make_shared<SdpSession>();
    BuilderSdpResponse(machine().localSide(), *description,
                       HaveVideo() ? kSdpMediaAudio | kSdpMediaVideo : kSdpMediaAudio, *this);
    answer.m_pData = description;
    SendCallMsg(answer);
    StartSessionTimer(kAnswerAckMs);
}

// Only the timeout sends a frame to the peer; a connector or internal error ends the call locally.
// Other messages, such as the ACK, leave the channels open because the talking state uses them.
void RVcallsession::HandleExitSend200WaitACK(CallMsg& message) {
    switch (message.GetID()) {
    case CallSessionTimer_Expired:
        SendToPeer(CallMsg_User_Refuse, kCauseDeclined);
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, 0);
        break;
    case CallMsg_Connector_Err:
    case CallSessionEvt_InterError:
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, 0);
        break;
    default: break;
    }
}

// The release is reported on entry, since leaving this state has no action. The timer only limits
// the wait for the peer's ACK to 35 s.
void RVcallsession::HandleEnterSendRefuseWaitACK(CallMsg&) {
    SendToPeer(CallMsg_User_Refuse, kCauseDeclined);
    machine().FireCallReleased(m_Callid);
    StartSessionTimer(kRefusalAckMs);
}
