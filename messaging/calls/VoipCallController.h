#pragma once
// The screen of an outgoing voice call: a call to a telephone number through
// the service (call type 0), a VoIP voice call to an IM account (1) or a
// call-back in which the service rings both parties (2). It places the call
// when its view has loaded, tells the call's progress in one status line
// (KNOTIFICATION_onCallEvent, matched by its own call id), runs the clock
// from the answer and closes itself when the call fails or ends.

#include "messaging/calls/VoiceCallScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoipCallController : public VoiceCallScreen {
public:
    static std::shared_ptr<VoipCallController> initWithCallerName(std::string callerName, std::string callerNo,
                                                                  std::string voipNo, std::int64_t callType);

    void viewDidLoad() override;

    void hangupCall();
    // Clears the busy flag and releases the call.
    void releaseCall();
    // Closes the screen; a second time does nothing.
    void backFronts();

    const std::string& callerName() const { return callerName_; }
    const std::string& callerNo() const { return callerNo_; }
    const std::string& voipNo() const { return voipNo_; }
    std::int64_t voipCallType() const { return voipCallType_; }
    const std::optional<std::string>& callid() const { return callid_; }
    const std::shared_ptr<platform::UILabel>& realTimeStatusLabel() const { return realTimeStatusLabel_; }

protected:
    std::string currentCallId() const override { return callid_.value_or(""); }
    std::shared_ptr<platform::UILabel> clockLabel() const override { return realTimeStatusLabel_; }
    void onCallEvents(const platform::NSNotification& notification) override;

private:
    void placeCall();
    void callBack();
    void showNotPlaced();
    // Hands-free and mute shown but disabled, hang-up usable.
    void showConnecting();

    std::string callerName_;
    std::string callerNo_;
    std::string voipNo_;
    std::int64_t voipCallType_ = 0;
    std::optional<std::string> callid_;
    std::shared_ptr<platform::UILabel> callerNameLabel_;
    std::shared_ptr<platform::UILabel> callerNoLabel_;
    std::shared_ptr<platform::UILabel> realTimeStatusLabel_;
};
