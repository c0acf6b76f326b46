#pragma once
// The call control interface of the call state machine, through which the
// service core and its flat interface drive calls and media settings.
// User events (make, ring, accept, release, refuse, cancel) only queue a
// call message for the call event thread and report nothing; settings
// change what the next calls copy or read; media operations act on the
// media layer at once. Every operation may be called from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaTypes.h"

namespace platform {
class UIView;
}

// One camera as the media layer lists it.
struct CameraInfo {
    int index = 0;
    std::string name;
    std::string id;
    std::vector<CameraCapability> capabilities;
};

class CallActionInterface {
public:
    virtual ~CallActionInterface() = default;

    // Builds the script, starts the engines and the call event thread, and
    // reads the codecs and cameras. Called once.
    virtual void Run() = 0;
    // Ends the call event thread and every call's media, without frames or
    // notifications: nothing reaches the core afterwards. Called before the
    // core stops its request pipeline.
    virtual void Stop() = 0;

    virtual void makeCall(const std::string& callId, int callType, const std::string& called) = 0;
    virtual void alertingCall(const std::string& callId) = 0;
    virtual void acceptCall(const std::string& callId) = 0;
    virtual void releaseCall(const std::string& callId) = 0;
    virtual void refuseCall(const std::string& callId) = 0;
    virtual void cancelCall(const std::string& callId) = 0;

    // A received call frame (its length prefix included), on the receive thread.
    virtual void TcpProtolBufEventReport(const std::uint8_t* frame, std::size_t length) = 0;
    // Events of the request pipeline for a call frame: 30 not sent, 31 unanswered.
    virtual void PostCallEvent(const std::string& callId, int event) = 0;
    // A new call id: "RV", a sequence, the local time (no leading zeros), a
    // random part, "@" and the local address; at most 64 characters.
    virtual std::string NewCallId() = 0;

    virtual void setLocalAddress(const std::string& address) = 0;
    virtual void setAccount(const std::string& account) = 0;
    virtual void setDisplayNumber(const std::string& number) = 0;
    // The network the media traffic is counted on.
    virtual void setCellularNetwork(bool cellular) = 0;
    virtual void SetMediaTrace(bool enabled, const std::string& path, MediaTraceCallback callback) = 0;

    virtual int setVideoView(std::shared_ptr<platform::UIView> remoteView,
                             std::shared_ptr<platform::UIView> localView) = 0;
    // The camera count; the cameras are copied out.
    virtual int getCameraInfo(std::vector<CameraInfo>& cameras) = 0;
    // Rotation codes: 0 follow the device, 1 0°, 2 90°, 3 180°, 4 270°. 0.
    virtual int selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, bool force) = 0;
    // 171500 for a call id without a call.
    virtual int sendDTMF(const std::string& callId, char digit) = 0;
    // Type 2 is the user data of calls (types 0 and 1 do nothing); 171503
    // for another type.
    virtual int setUserData(int type, const char* text) = 0;
    // Copies the last incoming invite's user data (type 2); 171500 without a
    // buffer of at least one byte.
    virtual int getUserData(int type, char* buffer, int size) = 0;
    // The id of the call made last, while it lasts.
    virtual std::optional<std::string> getCurrentCall() = 0;
    virtual int enableLoudSpeaker(bool enable) = 0;
    virtual bool getLoudSpeakerStatus() = 0;
    virtual int setMute(bool mute) = 0;
    virtual bool getMuteStatus() = 0;
    // Types: 0 gain control, 1 echo cancellation, 2 noise suppression; -1
    // for another type. A mode of 0 keeps the previous mode.
    virtual int setAudioConfigEnabled(int type, bool enabled, int mode) = 0;
    virtual int getAudioConfigEnabled(int type, bool& enabled, int& mode) = 0;
    // Types: 0 iLBC, 1 G729, 2 PCMU, 3 PCMA, 4 H264, 5 SILK8K, 6 AMR.
    virtual int setCodecEnabled(int type, bool enabled) = 0;
    virtual bool getCodecEnabled(int type) = 0;
    virtual int setCodecNack(bool audio, bool video) = 0;
    virtual int getCodecNack(bool& audio, bool& video) = 0;
    // 171500 for a call id without a call.
    virtual int getCallStatistics(const std::string& callId, bool video, MediaStatisticsInfo& statistics) = 0;
    // kbit/s; 0 chooses by the picture size.
    virtual void setVideoBitRates(int bitRate) = 0;
    virtual int getNetworkStatistic(const std::string& callId, TrafficStatistics& traffic) = 0;
    // Switches voice activity detection off (true) or on.
    virtual void setCallControlFlag(bool flag) = 0;
    // A setting kept free: it takes two numbers and does nothing. 0.
    virtual int reservedFloatSetting(float first, float second) = 0;
};
