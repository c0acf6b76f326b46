// The call control interface's settings and media operations: addresses,
// views, cameras, DTMF, user data, loudspeaker and mute, audio processing,
// codecs, feedback and statistics.

#include <cstring>

#include "servicecore/source/call/RVCallStateMachine.h"
#include "servicecore/source/dravikinterface.h"

namespace {

struct CodecFlag {
    const char* name;
    bool CallCodecFlags::*flag;
};

// By the codec type of setCodecEnabled.
constexpr CodecFlag kCodecFlags[] = {
    {"iLBC", &CallCodecFlags::ilbc}, {"G729", &CallCodecFlags::g729}, {"PCMU", &CallCodecFlags::pcmu},
    {"PCMA", &CallCodecFlags::pcma}, {"H264", &CallCodecFlags::h264}, {"SILK8K", &CallCodecFlags::silk},
    {"AMR", &CallCodecFlags::amr},
};

const CodecFlag* codecFlag(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kCodecFlags)) ? &kCodecFlags[type] : nullptr;
}

AudioConfig* audioConfig(CallSettings& settings, int type) {
    switch (type) {
    case 0: return &settings.agc;
    case 1: return &settings.echo;
    case 2: return &settings.noise;
    default: return nullptr;
    }
}

int rotationDegrees(int code) {
    switch (code) {
    case 0: return -1;
    case 2: return 90;
    case 3: return 180;
    case 4: return 270;
    default: return 0;
    }
}

}  // namespace

CallSettings RVCallStateMachine::settings() const {
    platform::MutexLock lock(settingsLock_);
    return settings_;
}

SdpLocalSide RVCallStateMachine::localSide() const {
    platform::MutexLock lock(settingsLock_);
    return {account_, localAddress_, audioCodecs_};
}

void RVCallStateMachine::setLocalAddress(const std::string& address) {
    platform::MutexLock lock(settingsLock_);
    localAddress_ = address;
}

void RVCallStateMachine::setAccount(const std::string& account) {
    platform::MutexLock lock(settingsLock_);
    account_ = account;
}

void RVCallStateMachine::setDisplayNumber(const std::string& number) {
    platform::MutexLock lock(settingsLock_);
    displayNumber_ = number;
}

void RVCallStateMachine::setCellularNetwork(bool cellular) { media_->set_cellular_network(cellular); }

void RVCallStateMachine::SetMediaTrace(bool enabled, const std::string& path, MediaTraceCallback callback) {
    if (enabled) {
        media_->set_trace(path.c_str(), std::move(callback));
    } else {
        media_->stop_trace();
    }
}

int RVCallStateMachine::setVideoView(std::shared_ptr<platform::UIView> remoteView,
                                     std::shared_ptr<platform::UIView> localView) {
    platform::MutexLock lock(settingsLock_);
    settings_.remoteView = std::move(remoteView);
    settings_.localView = std::move(localView);
    return 0;
}

int RVCallStateMachine::getCameraInfo(std::vector<CameraInfo>& cameras) {
    startMedia();
    platform::MutexLock lock(settingsLock_);
    cameras = cameras_;
    return static_cast<int>(cameras_.size());
}

std::optional<CameraInfo> RVCallStateMachine::GetCurrentCamera() const {
    platform::MutexLock lock(settingsLock_);
    const int index = settings_.cameraIndex;
    if (index < 0 || index >= static_cast<int>(cameras_.size())) return std::nullopt;
    return cameras_[static_cast<std::size_t>(index)];
}

std::optional<CameraCapability> RVCallStateMachine::GetCurrentCapability() const {
    auto camera = GetCurrentCamera();
    if (!camera) return std::nullopt;
    platform::MutexLock lock(settingsLock_);
    const int index = settings_.capabilityIndex;
    if (index < 0 || index >= static_cast<int>(camera->capabilities.size())) return std::nullopt;
    return camera->capabilities[static_cast<std::size_t>(index)];
}

void RVCallStateMachine::applyBitRate(VideoCodec& codec, int width, int height) const {
    const int bitRate = settings().videoBitRate;
    if (bitRate > 0) {
        codec.startBitrate = static_cast<unsigned>(bitRate);
        codec.minBitrate = static_cast<unsigned>(bitRate / 2);
        codec.maxBitrate = static_cast<unsigned>(bitRate * 3 / 2);
    } else if (width * height >= 640 * 480) {
        codec.startBitrate = 800;
        codec.minBitrate = 400;
        codec.maxBitrate = 1200;
    } else {
        codec.startBitrate = 600;
        codec.minBitrate = 300;
        codec.maxBitrate = 900;
    }
}

int RVCallStateMachine::selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, bool force) {
    RV_TRACE("selectCamera,cameraIndex= %d ,capabilityIndex=%d,framerate:%d,rotate=%d ,force=%d\n", cameraIndex,
             capabilityIndex, frameRate, rotation, force ? 1 : 0);
    startMedia();
    CallSettings current;
    auto store = [&] {
        platform::MutexLock lock(settingsLock_);
        settings_.cameraIndex = cameraIndex;
        settings_.capabilityIndex = capabilityIndex;
        settings_.frameRate = frameRate;
        settings_.force = force;
    };
    {
        platform::MutexLock lock(settingsLock_);
        settings_.rotation = rotationDegrees(rotation);
        current = settings_;
    }
    // The capture of the talking call changes only under the capture lock;
    // while it is held and the call has a capture, the call stays.
    platform::MutexLock capture(captureLock_);
    RVcallsession* session;
    {
        platform::MutexLock lock(sessionsLock_);
        session = currentSession_;
    }
    if (!session || session->m_captureDeviceId == -1) {
        store();
        return 0;
    }
    const int video = session->m_channelidVideo;
    if (!force && cameraIndex == current.cameraIndex && capabilityIndex == current.capabilityIndex) {
        media_->set_rotate_captured_frames(session->m_captureDeviceId, current.rotation);
        return 0;
    }
    std::string name;
    std::string uniqueId;
    if (media_->get_capture_device(cameraIndex, name, uniqueId) != 0) {
        RV_TRACE("selectCamera,Can not find video device \n");
        return 0;
    }
    if (session->m_captureDeviceId >= 0) {
        media_->stop_capture(session->m_captureDeviceId);
        store();
        int captureId = -1;
        media_->allocate_capture_device(uniqueId, captureId);
        session->m_captureDeviceId = captureId;
        {
            platform::MutexLock lock(settingsLock_);
            if (cameraIndex >= 0 && cameraIndex < static_cast<int>(cameras_.size())) {
                cameras_[static_cast<std::size_t>(cameraIndex)].id = uniqueId;
            }
        }
        if (media_->connect_capture_device(captureId, video) != 0) {
            RV_TRACE("selectCamera,RVML_connect_capture_device,Open Camera:%s Failed!  \n", name.c_str());
        }
    }
    const int captureId = session->m_captureDeviceId;
    int degrees = current.rotation;
    if (degrees == -1) media_->getOrientation(uniqueId, degrees);
    media_->set_rotate_captured_frames(captureId, degrees);
    auto capability = GetCurrentCapability();
    if (!capability) return 0;
    RV_TRACE("selectCamera,cameraIndex= %d ,capabilityIndex=%d,width=%d ,height=%d,maxfps=%d\n", cameraIndex,
             capabilityIndex, capability->width, capability->height, capability->maxfps);
    media_->start_capture(captureId, *capability);
    if (current.localView) media_->set_local_video_window(captureId, current.localView);
    VideoCodec codec;
    media_->get_send_codec_video(video, codec);
    RV_TRACE(
        "selectCamera,get_send_codec_video,plType=%d,codecType=%dwidth=%d ,,height=%d,maxfps=%d,startBitrate=%u,"
        "minBitrate=%u,maxBitrate=%u\n",
        codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
        codec.startBitrate, codec.minBitrate, codec.maxBitrate);
    codec.width = static_cast<unsigned short>(capability->width);
    codec.height = static_cast<unsigned short>(capability->height);
    codec.maxFramerate = static_cast<unsigned char>(capability->maxfps);
    applyBitRate(codec, capability->width, capability->height);
    media_->set_send_codec_video(video, codec);
    return 0;
}

int RVCallStateMachine::withSessionChannels(const std::string& callId,
                                            const std::function<int(int audio, int video)>& use) {
    int audio;
    int video;
    {
        platform::MutexLock lock(sessionsLock_);
        auto it = sessions_.find(callId);
        if (it == sessions_.end()) return static_cast<int>(kNoSession);
        audio = it->second->m_channelidAudio;
        video = it->second->m_channelidVideo;
    }
    // The media layer is called without the session lock; a call that ends
    // meanwhile only makes it answer for a deleted channel.
    return use(audio, video);
}

int RVCallStateMachine::sendDTMF(const std::string& callId, char digit) {
    return withSessionChannels(callId, [&](int audio, int) { return media_->send_dtmf(audio, digit); });
}

int RVCallStateMachine::getCallStatistics(const std::string& callId, bool video, MediaStatisticsInfo& statistics) {
    return withSessionChannels(callId, [&](int audio, int videoChannel) {
        return media_->get_media_statistics(video ? videoChannel : audio, video, statistics);
    });
}

int RVCallStateMachine::getNetworkStatistic(const std::string& callId, TrafficStatistics& traffic) {
    return withSessionChannels(
        callId, [&](int audio, int video) { return media_->get_network_statistic(audio, video, traffic); });
}

int RVCallStateMachine::setUserData(int type, const char* text) {
    RV_TRACE("setUserData ,(type=%d ,data[%s]) \n", type, text ? text : "NULL");
    if (type == 2) {
        platform::MutexLock lock(settingsLock_);
        settings_.outgoingUserData = text ? text : "";
        return 0;
    }
    return type == 0 || type == 1 ? 0 : static_cast<int>(kUnknownType);
}

int RVCallStateMachine::getUserData(int type, char* buffer, int size) {
    if (!buffer || size < 1) return static_cast<int>(kNoSession);
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    if (type == 2) {
        platform::MutexLock lock(settingsLock_);
        incomingUserData_.copy(buffer, static_cast<std::size_t>(size - 1));
    }
    if (type < 0 || type > 2) return static_cast<int>(kUnknownType);
    RV_TRACE("getUserData ,(type=%d ,buffer[%s]) \n", type, buffer);
    return 0;
}

std::optional<std::string> RVCallStateMachine::getCurrentCall() {
    platform::MutexLock lock(sessionsLock_);
    if (!currentSession_) return std::nullopt;
    return currentSession_->m_Callid;
}

int RVCallStateMachine::enableLoudSpeaker(bool enable) {
    startMedia();
    return media_->set_loudspeaker_status(enable);
}

bool RVCallStateMachine::getLoudSpeakerStatus() {
    startMedia();
    bool enabled = false;
    media_->get_loudpeaker_status(enabled);
    return enabled;
}

int RVCallStateMachine::setMute(bool mute) {
    startMedia();
    return media_->set_mute_status(mute);
}

bool RVCallStateMachine::getMuteStatus() {
    startMedia();
    bool mute = false;
    media_->get_mute_status(mute);
    return mute;
}

int RVCallStateMachine::setAudioConfigEnabled(int type, bool enabled, int mode) {
    RV_TRACE("setAudioConfigEnabled type=%d enabled=%d mode=%d\n", type, enabled ? 1 : 0, mode);
    {
        platform::MutexLock lock(settingsLock_);
        AudioConfig* config = audioConfig(settings_, type);
        if (!config) return -1;
        config->enabled = enabled;
        if (mode != 0) config->mode = mode;
    }
    // Before the media start, the settings wait for it.
    return mediaStarted_.load() ? applyAudioConfig() : 0;
}

int RVCallStateMachine::applyAudioConfig() {
    const CallSettings applied = settings();
    media_->set_AgcStatus(applied.agc.enabled, applied.agc.mode);
    media_->set_RvStatus(applied.echo.enabled, applied.echo.mode);
    return media_->set_NsStatus(applied.noise.enabled, applied.noise.mode);
}

int RVCallStateMachine::getAudioConfigEnabled(int type, bool& enabled, int& mode) {
    {
        platform::MutexLock lock(settingsLock_);
        AudioConfig* config = audioConfig(settings_, type);
        if (!config) return -1;
        enabled = config->enabled;
        mode = config->mode;
    }
    RV_TRACE("getAudioConfigEnabled, type=%d enabled=%d mode=%d\n", type, enabled ? 1 : 0, mode);
    return 0;
}

int RVCallStateMachine::setCodecEnabled(int type, bool enabled) {
    const CodecFlag* codec = codecFlag(type);
    RV_TRACE("setCodecEnabled, mime=%s enabled=%s\r\n", codec ? codec->name : "none", enabled ? "yes" : "no");
    if (codec) {
        platform::MutexLock lock(settingsLock_);
        settings_.codecs.*codec->flag = enabled;
    }
    return 0;
}

bool RVCallStateMachine::getCodecEnabled(int type) {
    const CodecFlag* codec = codecFlag(type);
    bool enabled = false;
    if (codec) {
        platform::MutexLock lock(settingsLock_);
        enabled = settings_.codecs.*codec->flag;
    }
    RV_TRACE("setCodecEnabled, mime=%s ret=%s\r\n", codec ? codec->name : "none", enabled ? "yes" : "no");
    return enabled;
}

int RVCallStateMachine::setCodecNack(bool audio, bool video) {
    {
        platform::MutexLock lock(settingsLock_);
        settings_.codecs.audioNack = audio;
        settings_.codecs.videoNack = video;
    }
    RV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audio ? 1 : 0, video ? 1 : 0);
    return 0;
}

int RVCallStateMachine::getCodecNack(bool& audio, bool& video) {
    {
        platform::MutexLock lock(settingsLock_);
        audio = settings_.codecs.audioNack;
        video = settings_.codecs.videoNack;
    }
    RV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audio ? 1 : 0, video ? 1 : 0);
    return 0;
}

void RVCallStateMachine::setVideoBitRates(int bitRate) {
    platform::MutexLock lock(settingsLock_);
    settings_.videoBitRate = bitRate;
}

void RVCallStateMachine::setCallControlFlag(bool flag) {
    platform::MutexLock lock(settingsLock_);
    settings_.vad = flag;
}
