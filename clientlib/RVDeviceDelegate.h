#pragma once
// The receiver of the facade's events, always called on the main thread.
// Every operation is optional.

#include "clientlib/RVError.h"
#include "clientlib/RVGroup.h"
#include "clientlib/RVMeeting.h"
#include "clientlib/RVMessage.h"

#include <cstdint>
#include <memory>
#include <string>

// The meeting notices of intercom and voice meeting rooms.
class RVMeetingDelegate {
public:
    virtual ~RVMeetingDelegate() = default;
    virtual void onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg&) {}
    virtual void onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg&) {}
};

class RVDeviceDelegate : public RVMeetingDelegate {
public:
    // 200 connected, 100 connecting, anything else a failure (175004: the
    // account signed in on another device).
    virtual void onConnectState(const RVError&) {}
    // After a sign-in, right behind its connected state, when the service
    // told them: the version of the account's profile there (0: none was
    // ever entered), and the newest client version it offers with how the
    // application is to update to it.
    virtual void onServicePersonVersion(std::uint64_t) {}
    virtual void onReceiveClientVersion(const std::string& /*version*/, std::int64_t /*updateMode*/) {}
    // A received message, live or fetched after an absence.
    virtual void onReceiveMessage(const std::shared_ptr<RVMessage>&) {}
    virtual void onReceiveGroupNoticeMessage(const std::shared_ptr<RVGroupNoticeMessage>&) {}
    // Messages kept while the account was away are being fetched, and done.
    virtual void onHistoryMessageStart() {}
    virtual void onHistoryMessageCompletion() {}
    // The recording level, a low-pass value from 0 to 1, every 0.01 s.
    virtual void onRecordingAmplitude(double) {}
    // A command pushed by the customer-service desk.
    virtual void onReceiveDeskCommand(const RVDeskCommand&) {}
};
