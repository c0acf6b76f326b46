#pragma once
// The call manager of the facade: places, answers, refuses and ends calls
// through the flat interface, keeps a VoIPCall per call it reports, turns
// the call layer's events into the delegate's call events (at most one
// failure and one release per call, then the call is forgotten), plays the
// ring and the busy tone, and keeps the device awake and its proximity
// sensor on while a call rings or talks. It also runs the one meeting call
// of the meeting manager: while a meeting is joined the line counts as busy.
//
// Everything runs on the main thread: calls are made there and the call
// layer's events reach it through the facade's queue, in their order.

#include "clientlib/CallSounds.h"
#include "clientlib/FacadeContext.h"
#include "clientlib/RVVoIP.h"
#include "platform/foundation/MainLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIView;
}

class RVVoIPManager : public std::enable_shared_from_this<RVVoIPManager> {
public:
    using CallbackCompletion = std::function<void(const RVError&, const RVCallBackEntity&)>;
    using MeetingCompletion = std::function<void(const RVError&)>;

    struct Options {
        bool voiceCalls = true;
        bool videoCalls = true;
    };

    // The codes of the manager's own refusals and ends.
    static constexpr std::int64_t kCallsNotSetUp = 170013;
    static constexpr std::int64_t kMeetingRunning = 170486;
    // The release reported 14 s after a failure for a busy line or a refusal.
    static constexpr double kBusyReleaseSeconds = 14.0;
    // Failures that play the busy tone: rvfacade::kLineBusy, and the refusal.
    static constexpr std::int64_t kDeclined = 175603;

    RVVoIPManager(std::shared_ptr<FacadeContext> context, std::shared_ptr<platform::AudioDevice> audio,
                  Options options);
    ~RVVoIPManager();

    // The caller data sent with every call: "tel=<phoneNumber>;nickname=<userName>;".
    void setPhoneNumber(std::string number) { phoneNumber_ = std::move(number); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setUserName(std::string name) { userName_ = std::move(name); }
    const std::string& userName() const { return userName_; }

    // The call's id; a call refused here or by the core still has one and
    // is reported as failed half a second later.
    std::string makeCallWithType(std::uint32_t callType, const std::string& called);
    void makeCallback(const RVCallBackEntity& entity, CallbackCompletion completion);
    int releaseCall(const std::string& callId);
    int acceptCall(const std::string& callId, std::uint32_t callType);
    int rejectCall(const std::string& callId, std::int64_t reason);
    int sendDTMF(const std::string& callId, const std::string& dtmf);
    int enableLoudsSpeaker(bool enable);
    int setMute(bool mute);
    bool getMuteStatus() const;
    int setVideoView(std::shared_ptr<platform::UIView> view, std::shared_ptr<platform::UIView> localView);
    std::optional<std::vector<CameraDeviceInfo>> getCameraInfo() const;
    // rotate: follow the device's orientation, else keep the picture upright.
    int selectCamera(std::int64_t cameraIndex, std::int64_t capabilityIndex, std::int64_t fps, bool rotate);
    std::optional<NetworkStatistic> getNetworkStatisticWithCallId(const std::string& callId) const;

    // Meetings. Whether a meeting is joined (from the join until its end).
    bool inMeeting() const { return meeting_.has_value(); }
    // Whether any call is held or a meeting joined.
    bool lineBusy() const { return inMeeting() || !calls_.empty(); }
    // Places the meeting call to the room; the completion runs at most once,
    // on the main loop: 200 on the answer (the loudspeaker goes on), else the
    // reason the call layer gave for its end (0 when it gave none), and never
    // when the meeting is left (exitMeeting()) or the room dissolved first.
    // A call the core refuses completes with its code half a second later.
    void joinMeetingCall(std::uint32_t callType, const std::string& room, const std::string& userData,
                         MeetingCompletion completion);
    // Releases and forgets the meeting call, with a join still waiting for
    // it; false when no meeting was joined.
    bool exitMeeting();
    // A room was dissolved: the loudspeaker goes off, and when it is the room
    // of the meeting call, that call is forgotten with a join still waiting
    // for it, which never completes (the service ends the call).
    void meetingDissolved(const std::string& room);

    // From the facade's queue: an event of the call layer (handed to the main loop).
    void onCallSignal(const CallSignal& signal);
    // The account signs out: every call and sound ends here, a pending join
    // completes with 170003, and nothing more reaches the delegate.
    void signOut();

private:
    struct Call {
        VoIPCall call;
        bool failed = false;   // its failure was reported; the release may follow
        bool settled = false;  // answered or refused here
        platform::MainLoop::TimerHandle release;
    };
    struct Meeting {
        std::string callId;
        std::string room;
        MeetingCompletion completion;  // until the answer
    };

    void handle(const CallSignal& signal);
    void incoming(const CallSignal& signal);
    void released(const std::string& callId, std::int64_t reason);
    void meetingCallEvent(const CallSignal& signal);
    void report(const VoIPCall& call);
    // Reports a refused call's failure half a second later.
    void reportFailureSoon(const std::string& callId, std::uint32_t callType, const std::string& called,
                           std::int64_t reason);
    void forget(const std::string& callId);
    void stopSoundOf(const std::string& callId);
    void endMeeting(std::int64_t reason);
    // Proximity monitoring and the device kept awake, or neither.
    static void callActive(bool active);
    std::string account() const;

    std::shared_ptr<FacadeContext> context_;
    CallSounds sounds_;
    Options options_;
    std::string phoneNumber_;
    std::string userName_;
    std::map<std::string, Call> calls_;
    std::optional<Meeting> meeting_;
    std::string soundOf_;  // the call whose ring or busy tone plays
    // Grows with every sign-out, so that what was scheduled before drops out.
    std::uint64_t session_ = 0;
};
