// The call session's actions of the outgoing call (states 8, 9 and 12), of
// the established call (10, both directions) and of the ending states (13,
// 16): the invite with its offer, ringing, the answer, the media streams,
// and the end of the call with its reason.

#include <memory>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/CallSessionHost.h"
#include "servicecore/source/call/MediaForwarders.h"
#include "servicecore/source/call/RVcallsession.h"
#include "servicecore/source/call/SdpOfferAnswer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/dravikinterface.h"

namespace {
// Limits the wait for a first reaction to the invite to 35 s; once the peer rings, kRingingMs
// takes over.
constexpr std::int64_t kInviteMs = 35000;
// The constant of the same name for incoming calls is 60000, and each file sees its own. With 70 s
// here, a peer that refuses after 60 s of ringing normally does so before this side gives up and
// cancels.
constexpr std::int64_t kRingingMs = 70000;
constexpr std::int64_t kConfirmationMs = 35000;
constexpr int kVideoRtcpMode = 2;

// StartVideo() calls this before and after the bit rate is fitted to the camera's capability, so
// the trace shows both sets of values.
void logVideoCodec(const char* label, const VideoCodec& codec) {
    RV_TRACE("%s,plType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,startBitrate=%u,minBitrate=%u,maxBitrate=%u\n",
             label, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
             codec.startBitrate, codec.minBitrate, codec.maxBitrate);
}
}  // namespace

// Expects the channel to exist and its codec and destination to be set by the calling enter
// action. Each of the two outgoing states starts early audio on entry and stops it on exit, so the
// pair must stay balanced.
void RVcallsession::StartEarlyAudio() {
    MediaLayer& media = machine().media();
    RVML_audio_start_send(media, m_channelidAudio);
    RVML_audio_start_receive(media, m_channelidAudio);
    RVML_audio_start_playout(media, m_channelidAudio);
}

void RVcallsession::StopEarlyAudio() {
    MediaLayer& media = machine().media();
    RVML_audio_stop_playout(media, m_channelidAudio);
    RVML_audio_stop_receive(media, m_channelidAudio);
    RVML_audio_stop_send(media, m_channelidAudio);
}

void RVcallsession::HandleEnterOutSendInviteWaitCTAlerting(CallMsg&) {
    CallMsg invite = messageToPeer(CallMsg_User_Invite);
    invite.m_disnumber = m_disnumber;
    invite.m_CallType = m_CallType;
    invite.m_UserDataForInvite = machine().settings().outgoingUserData;
    // The ports must be known before the offer is built from this session. A failed open has
    // already sent the internal error, so no invite goes out and the exit action reports
    // kReasonInternalError.
    if (!OpenMediaChannels("HandleEnterOutSendInviteWaitCTAlerting")) return;
    // A video offer is not made without m_HasX264. The channels are open by now, and the exit
    // action deletes them when the internal error arrives.
    if (HaveVideo() && !m_HasX264) {
        RV_TRACE("<%-64s>HandleEnterOutSendInviteWaitCTAlerting,ERR,HaveVideo=%d,m_HasX264=%d", m_Callid.c_str(),
                 HaveVideo() ? 1 : 0, m_HasX264 ? 1 : 0);
        SendToMyself(0);
        return;
    }
    auto description = std::make_shared<SdpSession>();
    BuilderSdpRequest(machine().localSide(), *description,
                      HaveVideo() ? kSdpMediaAudio | kSdpMediaVideo : kSdpMediaAudio, *this);
    invite.m_pData = description;
    SendCallMsg(invite);
    RV_TRACE("<%-64s>HandleEnterOutSendInviteWaitCTAlerting,m_CallType=%d\r\n", m_Callid.c_str(), m_CallType);
    if (m_CallType == kCallTypeEarlyAudio) {
        MediaLayer& media = machine().media();
        // No answer has been decoded in this state, so there is no negotiated codec to look up.
        // Payload type 0 is PCMU in RTP's fixed table. If the lookup finds nothing, the codec
        // calls are skipped and the streams start all the same.
        if (auto pcmu = machine().FindAudioCodec(0)) {
            RVML_set_send_codec_audio(media, m_channelidAudio, *pcmu);
            RVML_set_receive_playloadType_audio(media, m_channelidAudio, *pcmu);
        }
        RVML_audio_set_send_destination(media, m_channelidAudio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1,
                                         m_RemoteAudioPort + 1);
        RVML_set_VAD_status(media, m_channelidAudio, machine().settings().vad);
        StartEarlyAudio();
    }
    StartSessionTimer(kInviteMs);
}

void RVcallsession::HandleExitOutSendInviteWaitCTAlerting(CallMsg& message) {
    RV_TRACE("<%-64s>HandleExitOutSendInviteWaitCTAlerting,m_CallType=%d\r\n", m_Callid.c_str(), m_CallType);
    // Early audio stops whatever the message is, before any channel is deleted. When the peer
    // starts ringing, the next state starts it again, with the peer's codec and address if the
    // message brought a description.
    if (m_CallType == kCallTypeEarlyAudio) StopEarlyAudio();
    // Each case reports its own reason. Only the timeout sends a cancel; a refusal is acknowledged
    // and its status becomes the reason, so status 603 is reported as 603. After a connector or
    // internal error nothing is sent. Other messages keep the channels open for the states that
    // follow.
    switch (message.GetID()) {
    case CallSessionTimer_Expired:
        SendToPeer(CallMsg_User_Cancel);
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, CallSessionHost::kReasonNoAnswer);
        break;
    case CallMsg_ProtoBuf_Refuse:
        SendToPeer(CallMsg_User_ACK);
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, static_cast<std::int64_t>(message.GetStatus()));
        break;
    case CallMsg_Connector_Err:
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, CallSessionHost::kReasonNotSent);
        break;
    case CallSessionEvt_InterError:
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, CallSessionHost::kReasonInternalError);
        break;
    default: break;
    }
}

void RVcallsession::HandleEnterOutRecv180WaitCTAnswer(CallMsg& message) {
    machine().FireCallProceeding(m_Callid);
    machine().FireCallAlerting(m_Callid);
    RV_TRACE("<%-64s>HandleEnterOutRecv180WaitCTAnswer,m_CallType=%d,eventID=%u\r\n", m_Callid.c_str(), m_CallType,
             static_cast<unsigned>(message.GetID()));
    if (m_CallType == kCallTypeEarlyAudio) {
        MediaLayer& media = machine().media();
        // A ringing message may come without a description; early audio then goes on with the
        // codec and destination set when the invite was sent.
        if (message.m_pData) {
            DecodeSdpToSession(*message.m_pData, this);
            // The description has been taken over into the session, so the message lets go of its
            // share.
            message.m_pData.reset();
            if (auto codec = machine().FindAudioCodec(m_RtpAudioCodec)) {
                RVML_set_send_codec_audio(media, m_channelidAudio, *codec);
                RVML_set_receive_playloadType_audio(media, m_channelidAudio, *codec);
            }
            RVML_audio_set_send_destination(media, m_channelidAudio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1,
                                             m_RemoteAudioPort + 1);
            RVML_set_VAD_status(media, m_channelidAudio, machine().settings().vad);
        }
        StartEarlyAudio();
    }
    StartSessionTimer(kRingingMs);
}

void RVcallsession::HandleExitOutRecv180WaitCTAnswer(CallMsg& message) {
    RV_TRACE("<%-64s>HandleExitOutRecv180WaitCTAnswer,m_CallType=%d,eventID=%u\r\n", m_Callid.c_str(), m_CallType,
             static_cast<unsigned>(message.GetID()));
    if (m_CallType == kCallTypeEarlyAudio) StopEarlyAudio();
    switch (message.GetID()) {
    // The answer is decoded while leaving this state because the enter action of stVoipTalking
    // looks up the negotiated codec and the peer's address straight away. Without a description no
    // ACK is sent and an internal error is raised instead.
    case CallMsg_ProtoBuf_200OK:
        if (!message.m_pData) {
            RV_TRACE("<%-64s>HandleExitOutRecv180WaitCTAnswer,msg.m_pData == NULL", m_Callid.c_str());
            SendToMyself(0);
            return;
        }
        DecodeSdpToSession(*message.m_pData, this);
        message.m_pData.reset();
        SendToPeer(CallMsg_User_ACK);
        break;
    case CallSessionTimer_Expired:
        SendToPeer(CallMsg_User_Cancel);
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, CallSessionHost::kReasonNoAnswer);
        break;
    case CallMsg_ProtoBuf_Refuse:
        SendToPeer(CallMsg_User_ACK);
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, static_cast<std::int64_t>(message.GetStatus()));
        break;
    // A cancel by the user needs no case: entering stSendCancelWait200 sends the frame and deletes
    // the channels.
    default: break;
    }
}

void RVcallsession::HandleEnterVoipTalking(CallMsg&) {
    CallSessionHost& owner = machine();
    MediaLayer& media = owner.media();
    const int audio = m_channelidAudio;
    // Looked up before any media call, so a missing codec leaves the channel untouched and the
    // call is not reported as answered.
    auto codec = owner.FindAudioCodec(m_RtpAudioCodec);
    if (!codec) {
        RV_TRACE("<%-64s>HandleEnterVoipTalking,audioCodec == NULL", m_Callid.c_str());
        SendToMyself(0);
        return;
    }
    // Callbacks, codecs and destination are all set before the streams start further down. The
    // packet timeout chosen when the channel was opened gets its callback only here, so it is
    // reported for established calls.
    RVML_set_dtmf_cb(media, audio, owner.dtmfCallback());
    RVML_set_media_packet_timeout_cb(media, audio, owner.packetTimeoutCallback());
    RVML_set_send_codec_audio(media, audio, *codec);
    RVML_set_receive_playloadType_audio(media, audio, *codec);
    RVML_audio_set_send_destination(media, audio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1, m_RemoteAudioPort + 1);
    RVML_set_VAD_status(media, audio, owner.settings().vad);
    // A video the peer declined leaves a voice call; its channel goes with
    // the others at the end.
    if (VideoTalks() && !StartVideo()) return;
    RVML_audio_start_receive(media, audio);
    RVML_audio_start_send(media, audio);
    if (HaveAudioNack()) {
        RVML_set_NACK_status(media, audio, true);
        RVML_set_RTCP_status(media, audio);
    }
    RVML_audio_start_playout(media, audio);
    // Comes last, so the user hears of the answer only after the start calls for the streams have
    // been made.
    owner.FireCallAnswered(m_Callid);
}

bool RVcallsession::StartVideo() {
    CallSessionHost& owner = machine();
    MediaLayer& media = owner.media();
    const int video = m_channelidVideo;
    VideoCodec* codec = owner.FindVideoCodec(m_RtpVideoCodec);
    if (!codec) {
        RV_TRACE("<%-64s>HandleEnterVoipTalking,videoCodec == NULL", m_Callid.c_str());
        SendToMyself(0);
        return false;
    }
    logVideoCodec("HandleEnterVoipTalking", *codec);
    // A copy, so the rotation and both views stay the same for the whole setup even if the
    // settings change meanwhile.
    const CallSettings settings = owner.settings();
    {
        // Held from choosing the camera until capture has started, so camera selection on another
        // thread cannot step in between. Without a camera the block does nothing:
        // m_captureDeviceId stays -1, and the video streams are still set up below.
        platform::MutexLock capture(owner.captureLock());
        if (auto camera = owner.GetCurrentCamera()) {
            int captureId = -1;
            RVML_allocate_capture_device(media, camera->id, captureId);
            m_captureDeviceId = captureId;
            RVML_connect_capture_device(media, captureId, video);
            int rotation = settings.rotation;
            // A rotation of -1 means none was configured, so the camera's own orientation is asked
            // for; another value, such as 90, is used as it is.
            if (rotation == -1) RVML_getOrientation(media, camera->id, rotation);
            RVML_set_rotate_captured_frames(media, captureId, rotation);
            if (settings.localView) {
                int result = RVML_set_local_video_window(media, captureId, settings.localView);
                RV_TRACE("RVML_set_local_video_window,ret=%d,deviceid=%d,m_localView=%d", result, captureId, 1);
            }
            if (auto capability = owner.GetCurrentCapability()) {
                // The bit rate is fitted to the capture size here, ahead of the calls below that
                // hand the codec to the channel.
                owner.applyBitRate(*codec, capability->width, capability->height);
                logVideoCodec("HandleEnterVoipTalking,set", *codec);
                RVML_start_capture(media, captureId, *capability);
            }
        }
    }
    if (settings.remoteView) RVML_add_render(media, video, settings.remoteView, owner.frameSizeCallback());
    int result = RVML_set_send_codec_video(media, video, *codec);
    RV_TRACE("RVML_set_send_codec_video,m_channelidVideo=%d,ret=%d", video, result);
    RVML_set_receive_codec_video(media, video, *codec);
    // The address comes before the port here, while the audio call takes the port first. The
    // second port is the next one up: 5004 is followed by 5005.
    RVML_video_set_send_destination(media, video, m_RemoteVideoRtpIP.c_str(), m_RemoteVideoPort, m_RemoteVideoPort + 1);
    RVML_video_start_receive(media, video);
    RVML_video_start_send(media, video);
    if (HaveVideoNack()) {
        RVML_set_NACK_status_video(media, video, true);
        RVML_set_RTCP_status_video(media, video, kVideoRtcpMode);
    }
    return true;
}

// Undoes what the talking state started and leaves the channels themselves to
// DeleteMediaChannels(). The test is VideoTalks(), as on entry, because a declined video has a
// channel but no running streams.
void RVcallsession::StopTalkingMedia() {
    CallSessionHost& owner = machine();
    MediaLayer& media = owner.media();
    if (VideoTalks()) {
        const int video = m_channelidVideo;
        RVML_video_stop_receive(media, video);
        RVML_video_stop_send(media, video);
        // Guards the capture id against camera selection on another thread until it is back at -1.
        // The lock ends with this block, so the audio is stopped without it.
        platform::MutexLock capture(owner.captureLock());
        RVML_stop_render(media, video, m_captureDeviceId);
        // Capture was started only with both a camera and a capability, so the same two are asked
        // for before it is stopped.
        if (owner.GetCurrentCamera() && owner.GetCurrentCapability()) RVML_stop_capture(media, m_captureDeviceId);
        // No capture in use from here on: camera selection leaves the call alone.
        m_captureDeviceId = -1;
    }
    RVML_audio_stop_playout(media, m_channelidAudio);
    RVML_audio_stop_send(media, m_channelidAudio);
    RVML_audio_stop_receive(media, m_channelidAudio);
}

void RVcallsession::HandleExitVoipTalking(CallMsg& message) {
    // Runs for every message that ends the talking state, and before the switch, because the
    // streams must stop before their channels are deleted.
    StopTalkingMedia();
    switch (message.GetID()) {
    case CallMsg_ProtoBuf_BYE:
        SendToPeer(CallMsg_User_200OK);
        DeleteMediaChannels();
        machine().FireCallReleased(m_Callid);
        break;
    // The user's own hang-up is reported at once, without waiting for the peer. The BYE frame
    // follows when stContinueWaitBye200 is entered.
    case CallMsg_User_BYE:
        DeleteMediaChannels();
        machine().FireCallReleased(m_Callid);
        break;
    // The peer gets no frame in this case; the user sees a release with reason 0.
    case CallSessionEvt_InterError:
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, 0);
        break;
    default: break;
    }
}

// Channels and notification are dealt with on entry because leaving this state has no action. The
// reason is the status of the message that led here, and the timer limits the wait for the peer's
// confirmation to 35 s.
void RVcallsession::HandleEnterSendCancelWait200(CallMsg& message) {
    SendToPeer(CallMsg_User_Cancel);
    DeleteMediaChannels();
    machine().FireCallReleasedWithReason(m_Callid, static_cast<std::int64_t>(message.GetStatus()));
    StartSessionTimer(kConfirmationMs);
}

// Leaving the talking state has already stopped the media, deleted the channels and reported the
// release, so only the BYE and a limit on the wait for its 200 OK remain.
void RVcallsession::HandleEnterContinueWaitBye200(CallMsg&) {
    SendToPeer(CallMsg_User_BYE);
    StartSessionTimer(kConfirmationMs);
}

// Catches the paths whose exit action left the channels open, such as an internal error while the
// peer is ringing. Ids below 0 are skipped, so it also suits calls that never opened a channel.
void RVcallsession::HandleEnterEnd(CallMsg&) { DeleteMediaChannels(); }
