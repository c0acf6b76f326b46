// The call session's actions of the outgoing call (states 8, 9 and 12), of
// the established call (10, both directions) and of the ending states (13,
// 16): the invite with its offer, ringing, the answer, the media streams,
// and the end of the call with its reason.

#include <memory>

#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/CallSessionHost.h"
#include "servicecore/source/call/RVcallsession.h"
#include "servicecore/source/call/SdpOfferAnswer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/dravikinterface.h"

namespace {
constexpr std::int64_t kInviteMs = 35000;
constexpr std::int64_t kRingingMs = 70000;
constexpr std::int64_t kConfirmationMs = 35000;
// The engine's mode of voice activity detection; the flag goes inverted.
constexpr int kVadMode = 3;
constexpr int kVideoRtcpMode = 2;

void logVideoCodec(const char* label, const VideoCodec& codec) {
    RV_TRACE("%s,plType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,startBitrate=%u,minBitrate=%u,maxBitrate=%u\n",
             label, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
             codec.startBitrate, codec.minBitrate, codec.maxBitrate);
}
}  // namespace

void RVcallsession::StartEarlyAudio() {
    MediaLayer& media = machine().media();
    media.audio_start_send(m_channelidAudio);
    media.audio_start_receive(m_channelidAudio);
    media.audio_start_playout(m_channelidAudio);
}

void RVcallsession::StopEarlyAudio() {
    MediaLayer& media = machine().media();
    media.audio_stop_playout(m_channelidAudio);
    media.audio_stop_receive(m_channelidAudio);
    media.audio_stop_send(m_channelidAudio);
}

void RVcallsession::HandleEnterOutSendInviteWaitCTAlerting(CallMsg&) {
    CallMsg invite = messageToPeer(CallMsg_User_Invite);
    invite.m_disnumber = m_disnumber;
    invite.m_CallType = m_CallType;
    invite.m_UserDataForInvite = machine().settings().outgoingUserData;
    if (!OpenMediaChannels("HandleEnterOutSendInviteWaitCTAlerting")) return;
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
        if (auto pcmu = machine().FindAudioCodec(0)) {
            media.set_send_codec_audio(m_channelidAudio, *pcmu);
            media.set_receive_playloadType_audio(m_channelidAudio, *pcmu);
        }
        media.audio_set_send_destination(m_channelidAudio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1,
                                         m_RemoteAudioPort + 1);
        media.set_VAD_status(m_channelidAudio, kVadMode, !machine().settings().vad);
        StartEarlyAudio();
    }
    StartSessionTimer(kInviteMs);
}

void RVcallsession::HandleExitOutSendInviteWaitCTAlerting(CallMsg& message) {
    RV_TRACE("<%-64s>HandleExitOutSendInviteWaitCTAlerting,m_CallType=%d\r\n", m_Callid.c_str(), m_CallType);
    if (m_CallType == kCallTypeEarlyAudio) StopEarlyAudio();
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
        if (message.m_pData) {
            DecodeSdpToSession(*message.m_pData, this);
            message.m_pData.reset();
            if (auto codec = machine().FindAudioCodec(m_RtpAudioCodec)) {
                media.set_send_codec_audio(m_channelidAudio, *codec);
                media.set_receive_playloadType_audio(m_channelidAudio, *codec);
            }
            media.audio_set_send_destination(m_channelidAudio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1,
                                             m_RemoteAudioPort + 1);
            media.set_VAD_status(m_channelidAudio, kVadMode, !machine().settings().vad);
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
    default: break;
    }
}

void RVcallsession::HandleEnterVoipTalking(CallMsg&) {
    CallSessionHost& owner = machine();
    MediaLayer& media = owner.media();
    const int audio = m_channelidAudio;
    auto codec = owner.FindAudioCodec(m_RtpAudioCodec);
    if (!codec) {
        RV_TRACE("<%-64s>HandleEnterVoipTalking,audioCodec == NULL", m_Callid.c_str());
        SendToMyself(0);
        return;
    }
    media.set_dtmf_cb(audio, owner.dtmfCallback());
    media.set_media_packet_timeout_cb(audio, owner.packetTimeoutCallback());
    media.set_send_codec_audio(audio, *codec);
    media.set_receive_playloadType_audio(audio, *codec);
    media.audio_set_send_destination(audio, m_RemoteAudioPort, m_RemoteRtpIP.c_str(), -1, m_RemoteAudioPort + 1);
    media.set_VAD_status(audio, kVadMode, !owner.settings().vad);
    // A video the peer declined leaves a voice call; its channel goes with
    // the others at the end.
    if (VideoTalks() && !StartVideo()) return;
    media.audio_start_receive(audio);
    media.audio_start_send(audio);
    if (HaveAudioNack()) {
        media.set_NACK_status(audio, true);
        media.set_RTCP_status(audio);
    }
    media.audio_start_playout(audio);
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
    const CallSettings settings = owner.settings();
    {
        platform::MutexLock capture(owner.captureLock());
        if (auto camera = owner.GetCurrentCamera()) {
            int captureId = -1;
            media.allocate_capture_device(camera->id, captureId);
            m_captureDeviceId = captureId;
            media.connect_capture_device(captureId, video);
            int rotation = settings.rotation;
            if (rotation == -1) media.getOrientation(camera->id, rotation);
            media.set_rotate_captured_frames(captureId, rotation);
            if (settings.localView) {
                int result = media.set_local_video_window(captureId, settings.localView);
                RV_TRACE("RVML_set_local_video_window,ret=%d,deviceid=%d,m_localView=%d", result, captureId, 1);
            }
            if (auto capability = owner.GetCurrentCapability()) {
                owner.applyBitRate(*codec, capability->width, capability->height);
                logVideoCodec("HandleEnterVoipTalking,set", *codec);
                media.start_capture(captureId, *capability);
            }
        }
    }
    if (settings.remoteView) media.add_render(video, settings.remoteView, owner.frameSizeCallback());
    int result = media.set_send_codec_video(video, *codec);
    RV_TRACE("RVML_set_send_codec_video,m_channelidVideo=%d,ret=%d", video, result);
    media.set_receive_codec_video(video, *codec);
    media.video_set_send_destination(video, m_RemoteVideoRtpIP.c_str(), m_RemoteVideoPort, m_RemoteVideoPort + 1);
    media.video_start_receive(video);
    media.video_start_send(video);
    if (HaveVideoNack()) {
        media.set_NACK_status_video(video, true);
        media.set_RTCP_status_video(video, kVideoRtcpMode);
    }
    return true;
}

void RVcallsession::StopTalkingMedia() {
    CallSessionHost& owner = machine();
    MediaLayer& media = owner.media();
    if (VideoTalks()) {
        const int video = m_channelidVideo;
        media.video_stop_receive(video);
        media.video_stop_send(video);
        platform::MutexLock capture(owner.captureLock());
        media.stop_render(video, m_captureDeviceId);
        if (owner.GetCurrentCamera() && owner.GetCurrentCapability()) media.stop_capture(m_captureDeviceId);
        // No capture in use from here on: camera selection leaves the call alone.
        m_captureDeviceId = -1;
    }
    media.audio_stop_playout(m_channelidAudio);
    media.audio_stop_send(m_channelidAudio);
    media.audio_stop_receive(m_channelidAudio);
}

void RVcallsession::HandleExitVoipTalking(CallMsg& message) {
    StopTalkingMedia();
    switch (message.GetID()) {
    case CallMsg_ProtoBuf_BYE:
        SendToPeer(CallMsg_User_200OK);
        DeleteMediaChannels();
        machine().FireCallReleased(m_Callid);
        break;
    case CallMsg_User_BYE:
        DeleteMediaChannels();
        machine().FireCallReleased(m_Callid);
        break;
    case CallSessionEvt_InterError:
        DeleteMediaChannels();
        machine().FireCallReleasedWithReason(m_Callid, 0);
        break;
    default: break;
    }
}

void RVcallsession::HandleEnterSendCancelWait200(CallMsg& message) {
    SendToPeer(CallMsg_User_Cancel);
    DeleteMediaChannels();
    machine().FireCallReleasedWithReason(m_Callid, static_cast<std::int64_t>(message.GetStatus()));
    StartSessionTimer(kConfirmationMs);
}

void RVcallsession::HandleEnterContinueWaitBye200(CallMsg&) {
    SendToPeer(CallMsg_User_BYE);
    StartSessionTimer(kConfirmationMs);
}

void RVcallsession::HandleEnterEnd(CallMsg&) { DeleteMediaChannels(); }
