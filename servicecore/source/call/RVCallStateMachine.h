#pragma once
// The call state machine: the one object that runs all calls of a service
// core. It owns a call session per call id, the script "Common", one queue
// of call messages and one list of timers, and runs the call event thread,
// which takes due timers first, then queued messages, one at a time, and
// feeds them through the script. Other threads only queue messages: the
// receive thread (call frames), the request pipeline (frames not sent or
// not answered), the application (user events) and the media engine
// (packet time-outs). The machine also holds what the sessions need: the
// media layer, the codecs and cameras read at start, the media settings,
// the local address and account, and the hooks to the application.
//
// Locks, never held together and never while calling the media layer or
// the core: the queue lock, the timer lock, the session lock (the session
// map and the current session, which only the call event thread changes
// and other threads read), the settings lock. The capture lock orders the
// camera handling of the call event thread and of selectCamera.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "media/MediaLayer.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallActionInterface.h"
#include "servicecore/source/call/CallClock.h"
#include "servicecore/source/call/CallCoreLink.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/LocalPortPool.h"
#include "servicecore/source/call/RVcallsession.h"
#include "servicecore/source/call/SdpOfferAnswer.h"
#include "tcp/exosip/source/os_thread.h"

class ReqMessage;

// An audio processing function's switch and mode.
struct AudioConfig {
    bool enabled = false;
    int mode = 0;
};

// The settings the calls read, as one consistent copy.
struct CallSettings {
    int videoBitRate = 0;  // kbit/s; 0 chooses by the picture
    bool vad = false;
    CallCodecFlags codecs;
    std::string outgoingUserData;
    int rotation = -1;  // degrees; -1 follows the device
    std::shared_ptr<platform::UIView> remoteView;
    std::shared_ptr<platform::UIView> localView;
    int cameraIndex = -1;
    int capabilityIndex = -1;
    int frameRate = -1;
    bool force = false;
    AudioConfig agc;
    AudioConfig echo{false, 2};
    AudioConfig noise;
};

class RVCallStateMachine : public fsm::CFsmService<CallMsg, RVcallsession>, public CallActionInterface {
public:
    // Local call ids keep at most this many characters.
    static constexpr std::size_t kMaxCallId = 64;
    // Reasons of the end of a call.
    static constexpr std::int64_t kReasonNoAnswer = 171504;
    static constexpr std::int64_t kReasonInternalError = 171505;
    static constexpr std::int64_t kReasonNotSent = 171506;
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

    // For the sessions, on the call event thread.
    int StartTimer(const std::string& callId, std::int64_t milliseconds);
    void StopTimer(int timerId);
    void PutCallMsg(const CallMsg& message);
    // The RTP port of a free local pair (RTCP on the port + 1), or 0.
    int GetNextLocalPort();
    void ReleaseLocalPort(int port);
    std::optional<CodecInst> FindAudioCodec(int payloadType) const;
    // The machine's own record: bit rates written into it stay for later calls.
    VideoCodec* FindVideoCodec(int payloadType);
    std::optional<CameraInfo> GetCurrentCamera() const;
    std::optional<CameraCapability> GetCurrentCapability() const;
    std::uint32_t GetClientNo();
    int PutReqMessage(const ReqMessage& record);
    std::string GetMsgName(std::uint64_t eventId) const { return callEventName(eventId); }
    MediaLayer& media() { return *media_; }
    CallSettings settings() const;
    SdpLocalSide localSide() const;
    platform::Mutex& captureLock() RETURN_CAPABILITY(captureLock_) { return captureLock_; }
    // The bit rates of a video codec record for a picture (the rule of the
    // video bit rate setting).
    void applyBitRate(VideoCodec& codec, int width, int height) const;

    // The media callbacks a talking call registers.
    DtmfCallback dtmfCallback();
    PacketTimeoutCallback packetTimeoutCallback();
    FrameSizeCallback frameSizeCallback();

    void FireIncomingCall(int callType, const std::string& callId, const std::string& caller);
    void FireCallProceeding(const std::string& callId);
    void FireCallAlerting(const std::string& callId);
    void FireCallAnswered(const std::string& callId);
    void FireCallReleased(const std::string& callId);
    // Reasons from 1 to 999 (refusal causes) reach the application raised by 175000.
    void FireCallReleasedWithReason(const std::string& callId, std::int64_t reason);

    // The number of live sessions (tests).
    std::size_t sessionCount() const;

protected:
    RVcallsession* PrehandleMessage(CallMsg& message) override;
    void OnSessionProcessed(RVcallsession* session) override;
    bool OnMessageWithoutSession(CallMsg& message) override;
    void LoadScript() override;

private:
    struct Timer {
        int id;
        std::string callId;
        std::int64_t expiryMs;
    };

    void DoCallEventProcessTherad();
    void CallEventProcessTherad();
    bool GetTimerMessage(CallMsg& message) EXCLUDES(timerLock_);
    bool GetMessage(CallMsg& message) EXCLUDES(queueLock_);
    // Milliseconds until the earliest timer, or none.
    std::optional<std::int64_t> msUntilNextTimer() const EXCLUDES(timerLock_);
    void wake();
    void queueUserEvent(CallEvent_MSG event, const std::string& callId);
    void readMediaCapabilities();
    // Hands the audio settings to the media layer; its answer.
    int applyAudioConfig();
    RVcallsession* createSession(const CallMsg& message);
    // The call id of the session whose audio (or video) channel it is:
    // the current session first, then the others in call id order.
    std::optional<std::string> callIdOfChannel(int channel, bool video) const EXCLUDES(sessionsLock_);
    // Runs use with the audio and video channel of the call; 171500 without one.
    int withSessionChannels(const std::string& callId, const std::function<int(int audio, int video)>& use)
        EXCLUDES(sessionsLock_);
    void endSessionsQuietly() EXCLUDES(sessionsLock_);
    bool live() const { return running_.load() && !stopped_.load(); }
    int CallEvt_DtmfReceived(int channel, int digit);
    void CallEvt_MediaPacketTimeout(int channel);
    int CallEvt_ReturnVideoWidthHeight(int width, int height, int channel);

    CallCoreLink& core_;
    const std::shared_ptr<MediaLayer> media_;
    const std::shared_ptr<CallClock> clock_;

    std::atomic<int> m_IsProcessing{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    std::once_flag mediaStart_;
    std::atomic<bool> mediaStarted_{false};
    RVThread thread_;
    int clockWatch_ = 0;

    mutable platform::Mutex queueLock_;
    std::deque<CallMsg> queue_ GUARDED_BY(queueLock_);

    mutable platform::Mutex timerLock_;
    std::vector<Timer> timers_ GUARDED_BY(timerLock_);  // by descending expiry: the earliest last

    mutable platform::Mutex sessionsLock_;
    std::map<std::string, std::unique_ptr<RVcallsession>> sessions_ GUARDED_BY(sessionsLock_);
    RVcallsession* currentSession_ GUARDED_BY(sessionsLock_) = nullptr;

    mutable platform::Mutex settingsLock_;
    CallSettings settings_ GUARDED_BY(settingsLock_);
    std::string incomingUserData_ GUARDED_BY(settingsLock_);
    std::string localAddress_ GUARDED_BY(settingsLock_);
    std::string account_ GUARDED_BY(settingsLock_);
    std::string displayNumber_ GUARDED_BY(settingsLock_);
    std::vector<CameraInfo> cameras_ GUARDED_BY(settingsLock_);

    platform::Mutex captureLock_;

    // Call ids: an advancing sequence and a random part.
    platform::Mutex idLock_;
    std::uint32_t callIdSequence_ GUARDED_BY(idLock_) = 0;
    std::mt19937 random_ GUARDED_BY(idLock_);

    // Read by Run before the thread starts; afterwards the call event thread's.
    std::vector<CodecInst> audioCodecs_;
    std::vector<VideoCodec> m_videoCodecs;
    LocalPortPool ports_;
};
