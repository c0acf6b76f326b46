#pragma once
// The application's one delegate of the IM facade, kept for the whole
// process. It stores every received message and group notice in the local
// IM database of the signed-in account (opened for it when another one is
// open), caches the sender's profile from a message's user data, plays the
// received sound and vibrates (each unless switched off), and turns every
// event into the messaging notifications (MessagingNotifications.h). The
// messaging side's userName is the IM console's, not changed here. Main
// thread.

#include "clientlib/RVDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DeviceDelegateHelper : public RVDeviceDelegate {
public:
    static const std::shared_ptr<DeviceDelegateHelper>& sharedInstance();

    // The conversation open now: its messages arrive read.
    const std::optional<std::string>& sessionId() const { return sessionId_; }
    void setSessionId(std::optional<std::string> sessionId) { sessionId_ = std::move(sessionId); }

    void onConnectState(const RVError& error) override;
    void onReceiveMessage(const std::shared_ptr<RVMessage>& message) override;
    // Stores the messages in one transaction, caches each sender's newest
    // profile once, plays the received sound and vibrates once and then
    // tells of each message in order.
    void onReceiveMessages(const std::vector<std::shared_ptr<RVMessage>>& messages) override;
    void onReceiveGroupNoticeMessage(const std::shared_ptr<RVGroupNoticeMessage>& notice) override;
    void onHistoryMessageStart() override;
    void onHistoryMessageCompletion() override;
    void onRecordingAmplitude(double level) override;

    // The profile version the service reports for the account: 0 while no
    // version is stored means the profile has to be entered; one above the
    // stored version fetches the profile and stores it with its version.
    void onServicePersonVersion(std::uint64_t version) override;
    // The newest client version the service announces; one newer than ours
    // by its numbers (ClientVersion.h) asks for an update.
    void onReceiveClientVersion(const std::string& version, std::int64_t updateMode) override;
    static constexpr const char* kClientVersion = "3.0.5r";

    // Meeting notices (messaging/meetings/DeviceDelegateHelperMeetings.cpp):
    // an intercom invitation (201) joins the invitation list of
    // DemoGlobalClass once, the end of an intercom (204) leaves it; every
    // notice is then posted as KNOTIFICATION_onReceiveInterphoneMeetingMsg
    // or KNOTIFICATION_onReceiveMultiVoiceMeetingMsg.
    void onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg& message) override;
    void onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg& message) override;

    // The IM console's account: while one is set the delegate stores in its
    // database instead of the staff member's IM account's (UserInfo voipAccount).
    const std::optional<std::string>& consoleAccount() const { return consoleAccount_; }
    void setConsoleAccount(std::optional<std::string> account) { consoleAccount_ = std::move(account); }

    // Calls (DeviceDelegateHelperCalls.cpp). An incoming call is refused as
    // busy (175486, no ring, nothing shown) while a call is in progress;
    // otherwise its screen is presented over the topmost one. Every call
    // event is posted as KNOTIFICATION_onCallEvent, the answer setting the
    // busy flag first. Received digits and picture sizes change nothing.
    std::optional<std::string> onIncomingCallReceived(const std::string& callId, const std::string& callerAccount,
                                                      const std::optional<std::string>& callerPhone,
                                                      const std::optional<std::string>& callerName,
                                                      std::uint32_t callType) override;
    void onCallEvents(const VoIPCall& call) override;
    void onReceiveFrom(const std::string& callId, const std::string& dtmf) override;
    void onCallVideoRatioChanged(const std::string& callId, const std::string& voip, bool isConference,
                                 std::int64_t width, std::int64_t height) override;

private:
    // Opens the database of the account signed in to the IM service when
    // another one (or none) is open: what arrives before a screen opened it
    // is kept, in the account's own database.
    void followSignedInAccount();

    std::optional<std::string> sessionId_;
    std::optional<std::string> consoleAccount_;
};
