/*
 * Runs the screen of a ringing call and turns it into the talking screen once the user answers.
 * The factory fills in the caller and the call id, and loading the view builds both layouts, with
 * the talking controls hidden. An answer goes from the button through the status to a delayed
 * accept, while the clock and the later status texts wait for call events carrying the same id.
 * Both the user's hang-up and the release event clear the shared busy flag and release the call;
 * the first closes the screen at once, the second after a pause.
 */
#include "messaging/calls/VoipIncomingViewController.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVVoIP.h"
#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// The pressed and selected looks share one picture named after the normal one:
// "call_refuse_button" needs a "call_refuse_button_on" beside it.
std::shared_ptr<UIButton> barButton(CGRect frame, const std::string& image, const char* label) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setImage(UIImage::imageNamed(image));
    button->setImage(UIImage::imageNamed(image + "_on"), UIControlState::Highlighted);
    button->setImage(UIImage::imageNamed(image + "_on"), UIControlState::Selected);
    button->setAccessibilityLabel(label);
    return button;
}

}  // namespace

std::shared_ptr<VoipIncomingViewController> VoipIncomingViewController::initWithName(std::optional<std::string> name,
                                                                                     std::optional<std::string> phoneNo,
                                                                                     std::string callID) {
    auto screen = std::make_shared<VoipIncomingViewController>();
    screen->device_ = RVDevice::sharedInstance();
    // A missing name or number becomes an empty string, and it is the empty number that
    // viewDidLoad tests to fall back on the VoIP account.
    screen->contactName_ = name.value_or("");
    screen->contactPhoneNO_ = phoneNo.value_or("");
    screen->callID_ = std::move(callID);
    screen->status_ = kRinging;
    return screen;
}

void VoipIncomingViewController::viewDidLoad() {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    buildBackground();
    const CGFloat height = applicationHeight();
    backgroundImage_ = std::make_shared<UIImageView>(UIImage::imageNamed("call_bg02"));
    backgroundImage_->setCenter(CGPointMake(160, bgView_->frame().size.height / 2));
    bgView_->addSubview(backgroundImage_);
    lblName_ = calls::whiteLabel(CGRectMake(0, 30, 320, 20), contactName_);
    bgView_->addSubview(lblName_);
    // The fallback is read once, here, so setContactVoip must be called before the view loads to
    // have an effect on this label.
    lblPhoneNO_ =
        calls::whiteLabel(CGRectMake(0, 53, 320, 22), contactPhoneNO_.empty() ? contactVoip_ : contactPhoneNO_);
    bgView_->addSubview(lblPhoneNO_);
    lblIncoming_ = calls::whiteLabel(CGRectMake(0, 80, 320, 20), "");
    bgView_->addSubview(lblIncoming_);
    buildFunctionArea(height - 123);
    functionAreaView_->setHidden(true);

    // The handlers hold the screen weakly because the screen owns the buttons and the buttons own
    // the handlers; a strong pointer would keep all of them alive for good.
    std::weak_ptr<VoipIncomingViewController> weak = selfAs<VoipIncomingViewController>();
    rejectButton_ = barButton(CGRectMake(24, height - 55, 127, 42), "call_refuse_button", "拒接");
    rejectButton_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->hangup();
    });
    bgView_->addSubview(rejectButton_);
    buildHangUpButton([weak] {
        if (auto screen = weak.lock()) screen->hangup();
    });
    hangUpButton_->setImage(UIImage::imageNamed("call_hang_up_button_on"), UIControlState::Selected);
    hangUpButton_->setHidden(true);
    answerButton_ = barButton(CGRectMake(165, height - 55, 127, 42), "call_answer_button", "接听");
    answerButton_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->accept();
    });
    bgView_->addSubview(answerButton_);
    // Does nothing while the status is ringing. If setStatus(kAnswering) was called before
    // loading, the answer starts from here without a tap.
    refreshView();
    // Comes last because the event handler uses the labels and buttons without checking that they
    // exist.
    observeCallEvents();
}

void VoipIncomingViewController::accept() {
    status_ = kAnswering;
    refreshView();
}

void VoipIncomingViewController::showTalkingButtons() {
    show(rejectButton_, false);
    show(answerButton_, false);
    show(handfreeButton_, true);
    show(muteButton_, true);
    show(hangUpButton_, true);
    functionAreaView_->setHidden(false);
    backgroundImage_->setImage(UIImage::imageNamed("call_bg01"));
}

// Each call made in the answering status schedules another answer, so call it once per change of
// status.
void VoipIncomingViewController::refreshView() {
    if (status_ != kAnswering) return;
    lblIncoming_->setText("正在接听...");
    showTalkingButtons();
    after(0.1, &VoipIncomingViewController::answers);
}

void VoipIncomingViewController::answers() {
    auto manager = device_ ? device_->VoIPManager() : nullptr;
    if (!manager) return;
    // The loudspeaker goes on before the call is accepted and stays on until status 4 switches it
    // off again.
    manager->enableLoudsSpeaker(true);
    // The library answers with the call's own type whatever is asked here.
    manager->acceptCall(callID_, rvcalltype::kVideo);
}

// The busy flag is cleared and the screen closed even when there is no manager to release the
// call.
void VoipIncomingViewController::hangup() {
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
    if (auto manager = device_ ? device_->VoIPManager() : nullptr) manager->releaseCall(callID_);
    exitView();
}

// Leaves the screen open, unlike hangup, so that status 11 can keep it visible a little longer.
void VoipIncomingViewController::releaseCall() {
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
    if (auto manager = device_ ? device_->VoIPManager() : nullptr) manager->releaseCall(callID_);
}

void VoipIncomingViewController::exitView() { close(); }

void VoipIncomingViewController::onCallEvents(const NSNotification& notification) {
    const VoIPCall* call = calls::callEventOf(notification);
    if (!call || call->callID != callID_) return;
    switch (call->callStatus) {
    case 1:
        show(handfreeButton_, true);
        show(muteButton_, true);
        show(hangUpButton_, true);
        break;
    case 2: DemoGlobalClass::sharedInstance().setIsCallBusy(false); break;
    case 4:
        // The call is connected: sound leaves the loudspeaker and the clock starts from "00:00".
        // The clock's label is lblIncoming_, the same one that the hold and transfer texts below
        // write to.
        if (auto manager = device_ ? device_->VoIPManager() : nullptr) manager->enableLoudsSpeaker(false);
        lblIncoming_->setText("00:00");
        startClock();
        showTalkingButtons();
        break;
    case 6: lblIncoming_->setText("呼叫保持..."); break;
    case 7: lblIncoming_->setText("呼叫被对方保持..."); break;
    case 8: lblIncoming_->setText("呼叫恢复..."); break;
    case 9: lblIncoming_->setText("呼叫被对方恢复..."); break;
    case 10: lblIncoming_->setText("呼叫被转移..."); break;
    case 11:
        releaseCall();
        // A tap on hang-up during this second closes the screen first; the delayed close then has
        // no effect.
        after(1.0, &VoipIncomingViewController::exitView);
        break;
    default: break;
    }
}
