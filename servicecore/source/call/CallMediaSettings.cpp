// The call control interface's settings and media operations: addresses,
// views, cameras, DTMF, user data, loudspeaker and mute, audio processing,
// codecs, feedback and statistics. The settings are kept by the machine's
// configuration; the media operations act on the media layer at once.

#include "servicecore/source/call/MediaForwarders.h"
#include "servicecore/source/call/RVCallStateMachine.h"
#include "servicecore/source/dravikinterface.h"

namespace {

// Turns the rotation code given to selectCamera into the degrees the settings keep: 2, 3 and 4
// give 90, 180 and 270, 0 gives -1, which follows the device, and any other code, 1 included,
// gives 0.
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

// Ends up after the "@" of the call ids made from now on; ids handed out earlier are strings of
// their own and do not change.
void RVCallStateMachine::setLocalAddress(const std::string& address) { config_.setLocalAddress(address); }

void RVCallStateMachine::setAccount(const std::string& account) { config_.setAccount(account); }

void RVCallStateMachine::setDisplayNumber(const std::string& number) { config_.setDisplayNumber(number); }

// Goes straight to the media layer and is not kept in config_, unlike the three settings above.
void RVCallStateMachine::setCellularNetwork(bool cellular) { media_->set_cellular_network(cellular); }

// The path and the callback count only when enabled is true; switching the trace off ignores both.
void RVCallStateMachine::SetMediaTrace(bool enabled, const std::string& path, MediaTraceCallback callback) {
    if (enabled) {
        RVML_set_trace(*media_, path.c_str(), std::move(callback));
    } else {
        RVML_stop_trace(*media_);
    }
}

int RVCallStateMachine::setVideoView(std::shared_ptr<platform::UIView> remoteView,
                                     std::shared_ptr<platform::UIView> localView) {
    // Only the settings change here; selectCamera hands the local view to the media layer when it
    // starts a capture.
    config_.setVideoView(std::move(remoteView), std::move(localView));
    return 0;
}

int RVCallStateMachine::getCameraInfo(std::vector<CameraInfo>& cameras) {
    // The camera list is read when the media starts, so the start has to come before the copy.
    startMedia();
    cameras = config_.cameras();
    return static_cast<int>(cameras.size());
}

// Works in one of three ways: without a running capture it only stores the choice, for the camera
// and capability already selected it only turns the frames, and otherwise it restarts the capture
// and fits the sent video to the new picture. Every path returns 0.
int RVCallStateMachine::selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, bool force) {
    RV_TRACE("selectCamera,cameraIndex= %d ,capabilityIndex=%d,framerate:%d,rotate=%d ,force=%d\n", cameraIndex,
             capabilityIndex, frameRate, rotation, force ? 1 : 0);
    startMedia();
    // This copy holds the new rotation but still the old camera and capability, because store has
    // not run yet. The comparison with the requested indexes below depends on that order.
    const CallSettings current = config_.setRotation(rotationDegrees(rotation));
    auto store = [&] { config_.storeCamera(cameraIndex, capabilityIndex, frameRate, force); };
    // The capture of the talking call changes only under the capture lock;
    // while it is held and the call has a capture, the call stays.
    platform::MutexLock capture(captureLock_);
    RVcallsession* session = sessions_.current();
    // A capture id of -1 marks a session without a capture: there is nothing to switch, so the
    // choice just waits in the settings.
    if (!session || session->m_captureDeviceId == -1) {
        store();
        return 0;
    }
    const int video = session->m_channelidVideo;
    // With camera 1 and capability 3 selected, asking for 1 and 3 again only sets the rotation,
    // while 1 and 4 goes on to the restart. Force restarts in both cases.
    if (!force && cameraIndex == current.cameraIndex && capabilityIndex == current.capabilityIndex) {
        RVML_set_rotate_captured_frames(*media_, session->m_captureDeviceId, current.rotation);
        return 0;
    }
    std::string name;
    std::string uniqueId;
    // Looked up before the old capture is stopped, so an index without a device leaves the running
    // capture and the stored selection alone. The new rotation has been kept by then.
    if (RVML_get_capture_device(*media_, cameraIndex, name, uniqueId) != 0) {
        RV_TRACE("selectCamera,Can not find video device \n");
        return 0;
    }
    if (session->m_captureDeviceId >= 0) {
        // The old device stops before the new one is allocated, and the choice is stored before
        // GetCurrentCapability is asked further down. The session takes over the new id, since
        // later camera changes stop or turn the device it names.
        RVML_stop_capture(*media_, session->m_captureDeviceId);
        store();
        int captureId = -1;
        RVML_allocate_capture_device(*media_, uniqueId, captureId);
        session->m_captureDeviceId = captureId;
        config_.setCameraId(cameraIndex, uniqueId);
        if (RVML_connect_capture_device(*media_, captureId, video) != 0) {
            RV_TRACE("selectCamera,RVML_connect_capture_device,Open Camera:%s Failed!  \n", name.c_str());
        }
    }
    const int captureId = session->m_captureDeviceId;
    int degrees = current.rotation;
    // -1 is a setting and not an angle, so the orientation found for this camera takes its place.
    // Only the local value changes; the settings go on following the device.
    if (degrees == -1) RVML_getOrientation(*media_, uniqueId, degrees);
    RVML_set_rotate_captured_frames(*media_, captureId, degrees);
    auto capability = GetCurrentCapability();
    if (!capability) return 0;
    RV_TRACE("selectCamera,cameraIndex= %d ,capabilityIndex=%d,width=%d ,height=%d,maxfps=%d\n", cameraIndex,
             capabilityIndex, capability->width, capability->height, capability->maxfps);
    RVML_start_capture(*media_, captureId, *capability);
    if (current.localView) RVML_set_local_video_window(*media_, captureId, current.localView);
    VideoCodec codec;
    // The codec in use is read, changed and written back, so its payload type and type stay while
    // picture size, frame rate and bit rates follow the camera.
    RVML_get_send_codec_video(*media_, video, codec);
    RV_TRACE(
        "selectCamera,get_send_codec_video,plType=%d,codecType=%dwidth=%d ,,height=%d,maxfps=%d,startBitrate=%u,"
        "minBitrate=%u,maxBitrate=%u\n",
        codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
        codec.startBitrate, codec.minBitrate, codec.maxBitrate);
    // The casts narrow the numbers: a width or height keeps its value up to 65535, a frame rate up
    // to 255.
    codec.width = static_cast<unsigned short>(capability->width);
    codec.height = static_cast<unsigned short>(capability->height);
    codec.maxFramerate = static_cast<unsigned char>(capability->maxfps);
    // Needed again for each new picture, because a video bit rate setting of 0 makes the rates
    // depend on its size.
    applyBitRate(codec, capability->width, capability->height);
    RVML_set_send_codec_video(*media_, video, codec);
    return 0;
}

// Looks up the call's two channels and returns what use returns, or kNoSession for an id without a
// session, in which case use does not run. The channel numbers are copies, so use needs no lock of
// the table.
int RVCallStateMachine::withSessionChannels(const std::string& callId,
                                            const std::function<int(int audio, int video)>& use) {
    const std::optional<SessionChannels> channels = sessions_.channelsOf(callId);
    if (!channels) return static_cast<int>(kNoSession);
    // The media layer is called without the session table's lock; a call
    // that ends meanwhile only makes it answer for a deleted channel.
    return use(channels->audio, channels->video);
}

int RVCallStateMachine::sendDTMF(const std::string& callId, char digit) {
    return withSessionChannels(callId, [&](int audio, int) { return RVML_send_dtmf(*media_, audio, digit); });
}

int RVCallStateMachine::getCallStatistics(const std::string& callId, bool video, MediaStatisticsInfo& statistics) {
    // The flag does two things: it picks the channel and tells the media layer which kind of
    // statistics to read.
    return withSessionChannels(callId, [&](int audio, int videoChannel) {
        return RVML_get_media_statistics(*media_, video ? videoChannel : audio, video, statistics);
    });
}

int RVCallStateMachine::getNetworkStatistic(const std::string& callId, TrafficStatistics& traffic) {
    return withSessionChannels(
        callId, [&](int audio, int video) { return RVML_get_network_statistic(*media_, audio, video, traffic); });
}

int RVCallStateMachine::setUserData(int type, const char* text) {
    // A null text is replaced for the log only, as %s needs a string; the configuration receives
    // the pointer unchanged.
    RV_TRACE("setUserData ,(type=%d ,data[%s]) \n", type, text ? text : "NULL");
    return config_.setUserData(type, text);
}

int RVCallStateMachine::getUserData(int type, char* buffer, int size) {
    const int result = config_.getUserData(type, buffer, size);
    // The buffer is logged only after success, because a failed call may have come with a null
    // buffer.
    if (result == 0) RV_TRACE("getUserData ,(type=%d ,buffer[%s]) \n", type, buffer);
    return result;
}

std::optional<std::string> RVCallStateMachine::getCurrentCall() { return sessions_.currentCallId(); }

int RVCallStateMachine::enableLoudSpeaker(bool enable) {
    startMedia();
    return RVML_set_loudspeaker_status(*media_, enable);
}

bool RVCallStateMachine::getLoudSpeakerStatus() {
    startMedia();
    // Stays the answer if the media layer writes nothing.
    bool enabled = false;
    RVML_get_loudpeaker_status(*media_, enabled);
    return enabled;
}

int RVCallStateMachine::setMute(bool mute) {
    startMedia();
    return RVML_set_mute_status(*media_, mute);
}

bool RVCallStateMachine::getMuteStatus() {
    startMedia();
    bool mute = false;
    RVML_get_mute_status(*media_, mute);
    return mute;
}

int RVCallStateMachine::setAudioConfigEnabled(int type, bool enabled, int mode) {
    RV_TRACE("setAudioConfigEnabled type=%d enabled=%d mode=%d\n", type, enabled ? 1 : 0, mode);
    // An unknown type ends here with -1, before anything reaches the media layer.
    if (!config_.setAudioConfig(type, enabled, mode)) return -1;
    // Before the media start, the settings wait for it.
    return mediaStarted_.load() ? applyAudioConfig() : 0;
}

int RVCallStateMachine::applyAudioConfig() {
    // One copy serves all three calls, so a change made meanwhile by another thread cannot mix old
    // and new values. All three functions are set again even if one changed.
    const CallSettings applied = settings();
    RVML_set_AgcStatus(*media_, applied.agc.enabled, applied.agc.mode);
    RVML_set_RvStatus(*media_, applied.echo.enabled, applied.echo.mode);
    return RVML_set_NsStatus(*media_, applied.noise.enabled, applied.noise.mode);
}

int RVCallStateMachine::getAudioConfigEnabled(int type, bool& enabled, int& mode) {
    if (!config_.getAudioConfig(type, enabled, mode)) return -1;
    RV_TRACE("getAudioConfigEnabled, type=%d enabled=%d mode=%d\n", type, enabled ? 1 : 0, mode);
    return 0;
}

int RVCallStateMachine::setCodecEnabled(int type, bool enabled) {
    // The name is null for an unknown type; that is logged as "none" and still answered with 0.
    const char* name = config_.setCodecEnabled(type, enabled);
    RV_TRACE("setCodecEnabled, mime=%s enabled=%s\r\n", name ? name : "none", enabled ? "yes" : "no");
    return 0;
}

bool RVCallStateMachine::getCodecEnabled(int type) {
    const char* name = nullptr;
    const bool enabled = config_.codecEnabled(type, &name);
    RV_TRACE("setCodecEnabled, mime=%s ret=%s\r\n", name, enabled ? "yes" : "no");
    return enabled;
}

int RVCallStateMachine::setCodecNack(bool audio, bool video) {
    // Changes the settings only; no channel is touched here.
    config_.setCodecNack(audio, video);
    RV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audio ? 1 : 0, video ? 1 : 0);
    return 0;
}

int RVCallStateMachine::getCodecNack(bool& audio, bool& video) {
    config_.codecNack(audio, video);
    RV_TRACE("setCodecNack, m_bAUDIO_RTCP_NACK=%d, m_bVIDEO_RTCP_NACK=%d\r\n", audio ? 1 : 0, video ? 1 : 0);
    return 0;
}

// Kept for the next time bit rates are worked out, such as in selectCamera; 0 lets the picture
// decide. The codec now sending is not changed here.
void RVCallStateMachine::setVideoBitRates(int bitRate) { config_.setVideoBitRate(bitRate); }

// The flag is the voice activity detection setting and has no other effect here.
void RVCallStateMachine::setCallControlFlag(bool flag) { config_.setVad(flag); }
