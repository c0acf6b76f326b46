#pragma once
// The screen of an incoming voice call: who calls, with reject and answer;
// after the answer the talking screen of the outgoing call (clock, keypad,
// mute, hands-free, hang-up). Statuses: 20 ringing, 19 answering. It learns
// of the call only through KNOTIFICATION_onCallEvent, matched by its call id,
// and closes itself when the call is rejected, hung up or released.

#include "messaging/calls/VoiceCallScreen.h"

#include <memory>
#include <optional>
#include <string>

class RVDevice;

class VoipIncomingViewController : public VoiceCallScreen {
public:
    static constexpr int kRinging = 20;
    static constexpr int kAnswering = 19;

    static std::shared_ptr<VoipIncomingViewController> initWithName(std::optional<std::string> name,
                                                                    std::optional<std::string> phoneNo,
                                                                    std::string callID);

    void viewDidLoad() override;

    void setContactVoip(std::string voip) { contactVoip_ = std::move(voip); }
    const std::string& contactVoip() const { return contactVoip_; }
    void setStatus(int status) { status_ = status; }
    int status() const { return status_; }
    const std::string& callID() const { return callID_; }
    const std::shared_ptr<platform::UILabel>& lblIncoming() const { return lblIncoming_; }
    const std::shared_ptr<platform::UIButton>& rejectButton() const { return rejectButton_; }
    const std::shared_ptr<platform::UIButton>& answerButton() const { return answerButton_; }

    // Answer button: the answering layout, and the answer 0.1 second later.
    void accept();
    // Reject and hang-up buttons: the call is released and the screen closes at once.
    void hangup();
    void refreshView();
    void answers();
    void releaseCall();
    // Closes the screen; a second time does nothing.
    void exitView();

protected:
    std::string currentCallId() const override { return callID_; }
    std::shared_ptr<platform::UILabel> clockLabel() const override { return lblIncoming_; }
    void onCallEvents(const platform::NSNotification& notification) override;

private:
    // Reject and answer put away; hands-free, mute, hang-up and the function area shown.
    void showTalkingButtons();

    std::shared_ptr<RVDevice> device_;
    std::string callID_;
    std::string contactName_;
    std::string contactPhoneNO_;
    std::string contactVoip_;
    int status_ = kRinging;
    std::shared_ptr<platform::UILabel> lblName_;
    std::shared_ptr<platform::UILabel> lblPhoneNO_;
    std::shared_ptr<platform::UILabel> lblIncoming_;
    std::shared_ptr<platform::UIButton> rejectButton_;
    std::shared_ptr<platform::UIButton> answerButton_;
};
