#pragma once
// The receiver of the facade's events, always called on the main thread.
// Every operation is optional.

#include "clientlib/RVError.h"
#include "clientlib/RVGroup.h"
#include "clientlib/RVMeeting.h"
#include "clientlib/RVMessage.h"
#include "clientlib/RVVoIP.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The meeting notices of intercom and voice meeting rooms.
class RVMeetingDelegate {
public:
    virtual ~RVMeetingDelegate() = default;
    virtual void onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg&) {}
    virtual void onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg&) {}
};

// The calls: an incoming call and every event of a call.
class RVVoIPCallDelegate {
public:
    virtual ~RVVoIPCallDelegate() = default;
    // The caller's number and name are nothing when the caller sent none;
    // callType 1 is video. The answer is the path of the ring to play:
    // nothing for the library's own ring, an empty text for none.
    virtual std::optional<std::string> onIncomingCallReceived(const std::string& /*callId*/,
                                                              const std::string& /*callerAccount*/,
                                                              const std::optional<std::string>& /*callerPhone*/,
                                                              const std::optional<std::string>& /*callerName*/,
                                                              std::uint32_t /*callType*/) {
        return std::nullopt;
    }
    virtual void onCallEvents(const VoIPCall&) {}
    virtual void onReceiveFrom(const std::string& /*callId*/, const std::string& /*dtmf*/) {}
    // The picture a call receives changed its size: the call, the other
    // party's account, whether it is a conference, the new width and height.
    virtual void onCallVideoRatioChanged(const std::string& /*callId*/, const std::string& /*voip*/,
                                         bool /*isConference*/, std::int64_t /*width*/, std::int64_t /*height*/) {}
};

class RVDeviceDelegate : public RVMeetingDelegate, public RVVoIPCallDelegate {
public:
    // 200 connected, 100 connecting, anything else a failure (175004: the
    // account signed in on another device).
    virtual void onConnectState(const RVError&) {}
    // After a sign-in, behind its connected state and its completion, when
    // the service told them: the version of the account's profile there (0: none was
    // ever entered), and the newest client version it offers with how the
    // application is to update to it.
    virtual void onServicePersonVersion(std::uint64_t) {}
    virtual void onReceiveClientVersion(const std::string& /*version*/, std::int64_t /*updateMode*/) {}
    // A received message, live or fetched after an absence.
    virtual void onReceiveMessage(const std::shared_ptr<RVMessage>&) {}
    // Messages received together (a fetched page, a burst), in order; by
    // default each goes to onReceiveMessage. A delegate that stores messages
    // stores them here at once.
    virtual void onReceiveMessages(const std::vector<std::shared_ptr<RVMessage>>& messages) {
        for (const auto& message : messages) onReceiveMessage(message);
    }
    virtual void onReceiveGroupNoticeMessage(const std::shared_ptr<RVGroupNoticeMessage>&) {}
    // Messages kept while the account was away are being fetched, and done.
    virtual void onHistoryMessageStart() {}
    virtual void onHistoryMessageCompletion() {}
    // The recording level, a low-pass value from 0 to 1, every 0.01 s.
    virtual void onRecordingAmplitude(double) {}
    // A command pushed by the customer-service desk.
    virtual void onReceiveDeskCommand(const RVDeskCommand&) {}
};
