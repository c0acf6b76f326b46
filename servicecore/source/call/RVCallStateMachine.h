#pragma once
// The call state machine: the one object that runs all calls of a service
// core, and the call layer's entry point (the core's call control
// interface). It feeds each call message through the script "Common" to the
// call's session, creates a session for each invite and deletes it at its
// end, starts the media engines at the first use, hands the application's
// calls and settings on, and passes the sessions' notifications and the
// media engine's callbacks to the core. Its concerns are objects of their
// own, each with its thread rule:
//
// - CallEventLoop: the call event thread, the message queue and the timers;
// - CallSessionTable: the sessions by call id and the current one, each
//   session reaching the machine only as its CallSessionHost and keeping
//   what it negotiates in its CallSessionMedia;
// - CallConfiguration: the settings, the local side and what the media
//   offers;
// - LocalPortPool: the local RTP/RTCP ports.
//
// Thread rule: the script, the sessions and the media of calls run on the
// call event thread; every other thread only queues messages (the receive
// thread call frames, the request pipeline frames not sent or not answered,
// the application user events, the media engine packet time-outs) or uses
// the objects above under their locks. No lock is held while calling the
// media layer or the core; the capture lock orders the camera handling of
// the call event thread and of selectCamera.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaLayer.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallActionInterface.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/call/CallConfiguration.h"
#include "servicecore/source/call/CallCoreLink.h"
#include "servicecore/source/call/CallEventLoop.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/CallSessionHost.h"
#include "servicecore/source/call/CallSessionTable.h"
#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/LocalPortPool.h"
#include "servicecore/source/call/RVcallsession.h"
#include "servicecore/source/call/SdpOfferAnswer.h"

class ReqMessage;

class RVCallStateMachine : public fsm::CFsmService<CallMsg, RVcallsession>,
                           public CallActionInterface,
                           public CallSessionHost {
public:
    // Local call ids keep at most this many characters.
    static constexpr std::size_t kMaxCallId = CallConfiguration::kMaxCallId;
    static constexpr std::int64_t kNoSession = 171500;
    static constexpr std::int64_t kUnknownType = 171503;

    RVCallStateMachine(CallCoreLink& core, std::shared_ptr<MediaLayer> media, std::shared_ptr<CallClock> clock,
                       LocalPortPool ports = LocalPortPool());
    // Stops the machine, then releases the engines.
    ~RVCallStateMachine() override;

    // CallActionInterface
    void Run() override;
    // Starts the media engines and reads what they offer (codecs, cameras),
    // then applies the audio settings; once, at the first call or the first
    // use of media (camera, mute, loudspeaker), from any thread. A core that
    // never calls loads and starts no media engine.
    void startMedia();
    void Stop() override;
    void makeCall(const std::string& callId, int callType, const std::string& called) override;
    void alertingCall(const std::string& callId) override;
    void acceptCall(const std::string& callId) override;
    void releaseCall(const std::string& callId) override;
    void refuseCall(const std::string& callId) override;
    void cancelCall(const std::string& callId) override;
    void TcpProtolBufEventReport(const std::uint8_t* frame, std::size_t length) override;
    void PostCallEvent(const std::string& callId, int event) override;
    std::string NewCallId() override;
    // The object number of a new session: 1 for the first of the process,
    // then the next.
    static std::uint64_t NewSessionId();
    void setLocalAddress(const std::string& address) override;
    void setAccount(const std::string& account) override;
    void setDisplayNumber(const std::string& number) override;
    void setCellularNetwork(bool cellular) override;
    void SetMediaTrace(bool enabled, const std::string& path, MediaTraceCallback callback) override;
    int setVideoView(std::shared_ptr<platform::UIView> remoteView,
                     std::shared_ptr<platform::UIView> localView) override;
    int getCameraInfo(std::vector<CameraInfo>& cameras) override;
    int selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, bool force) override;
    int sendDTMF(const std::string& callId, char digit) override;
    int setUserData(int type, const char* text) override;
    int getUserData(int type, char* buffer, int size) override;
    std::optional<std::string> getCurrentCall() override;
    int enableLoudSpeaker(bool enable) override;
    bool getLoudSpeakerStatus() override;
    int setMute(bool mute) override;
    bool getMuteStatus() override;
    int setAudioConfigEnabled(int type, bool enabled, int mode) override;
    int getAudioConfigEnabled(int type, bool& enabled, int& mode) override;
    int setCodecEnabled(int type, bool enabled) override;
    bool getCodecEnabled(int type) override;
    int setCodecNack(bool audio, bool video) override;
    int getCodecNack(bool& audio, bool& video) override;
    int getCallStatistics(const std::string& callId, bool video, MediaStatisticsInfo& statistics) override;
    void setVideoBitRates(int bitRate) override;
    int getNetworkStatistic(const std::string& callId, TrafficStatistics& traffic) override;
    void setCallControlFlag(bool flag) override;
    int reservedFloatSetting(float, float) override { return 0; }

    // CallSessionHost: for the sessions, on the call event thread.
    int StartTimer(const std::string& callId, std::int64_t milliseconds) override {
        return events_.startTimer(callId, milliseconds);
    }
    void StopTimer(int timerId) override { events_.stopTimer(timerId); }
    void PutCallMsg(const CallMsg& message) override { events_.put(message); }
    std::uint32_t GetClientNo() override;
    int PutReqMessage(const ReqMessage& record) override;
    int GetNextLocalPort() override;
    MediaLayer& media() override { return *media_; }
    std::optional<CodecInst> FindAudioCodec(int payloadType) const override {
        return config_.findAudioCodec(payloadType);
    }
    VideoCodec* FindVideoCodec(int payloadType) override { return config_.findVideoCodec(payloadType); }
    std::optional<CameraInfo> GetCurrentCamera() const override { return config_.currentCamera(); }
    std::optional<CameraCapability> GetCurrentCapability() const override { return config_.currentCapability(); }
    CallSettings settings() const override { return config_.settings(); }
    SdpLocalSide localSide() const override { return config_.localSide(); }
    platform::Mutex& captureLock() override RETURN_CAPABILITY(captureLock_) { return captureLock_; }
    void applyBitRate(VideoCodec& codec, int width, int height) const override {
        config_.applyBitRate(codec, width, height);
    }
    DtmfCallback dtmfCallback() override;
    PacketTimeoutCallback packetTimeoutCallback() override;
    FrameSizeCallback frameSizeCallback() override;
    void FireIncomingCall(int callType, const std::string& callId, const std::string& caller) override;
    void FireCallProceeding(const std::string& callId) override;
    void FireCallAlerting(const std::string& callId) override;
    void FireCallAnswered(const std::string& callId) override;
    void FireCallReleased(const std::string& callId) override;
    void FireCallReleasedWithReason(const std::string& callId, std::int64_t reason) override;

    void ReleaseLocalPort(int port);
    std::string GetMsgName(std::uint64_t eventId) const { return callEventName(eventId); }

    // The number of live sessions (tests).
    std::size_t sessionCount() const { return sessions_.size(); }

protected:
    RVcallsession* PrehandleMessage(CallMsg& message) override;
    void OnSessionProcessed(RVcallsession* session) override;
    bool OnMessageWithoutSession(CallMsg& message) override;
    void LoadScript() override;

private:
    void queueUserEvent(CallEvent_MSG event, const std::string& callId);
    // Hands the audio settings to the media layer; its answer.
    int applyAudioConfig();
    RVcallsession* createSession(const CallMsg& message);
    // Runs use with the audio and video channel of the call; 171500 without one.
    int withSessionChannels(const std::string& callId, const std::function<int(int audio, int video)>& use);
    void endSessionsQuietly();
    int CallEvt_DtmfReceived(int channel, int digit);
    void CallEvt_MediaPacketTimeout(int channel);
    int CallEvt_ReturnVideoWidthHeight(int width, int height, int channel);

    CallCoreLink& core_;
    const std::shared_ptr<MediaLayer> media_;
    CallConfiguration config_;
    CallSessionTable sessions_;
    CallEventLoop events_;

    std::once_flag mediaStart_;
    std::atomic<bool> mediaStarted_{false};
    platform::Mutex captureLock_;
    LocalPortPool ports_;
};
