/*
 * Runs the screen of an outgoing voice call, from placing it to closing the screen. Loading the
 * view builds the widgets and then either places a call, whose id is kept, or requests a callback,
 * depending on voipCallType_. For a placed call, events carrying that id drive the status text,
 * the buttons, the clock and the global busy flag. Endings go through backFronts, usually after a
 * delay that leaves the last text readable.
 */
#include "messaging/calls/VoipCallController.h"

#include "clientlib/RVVoIP.h"
#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

using namespace platform;

std::shared_ptr<VoipCallController> VoipCallController::initWithCallerName(std::string callerName, std::string callerNo,
                                                                           std::string voipNo, std::int64_t callType) {
    auto screen = std::make_shared<VoipCallController>();
    screen->callerName_ = std::move(callerName);
    screen->callerNo_ = std::move(callerNo);
    screen->voipNo_ = std::move(voipNo);
    screen->voipCallType_ = callType;
    // The base class starts with isLouder_ false, so the loudspeaker is switched off to match
    // before any call exists.
    if (auto manager = calls::voipManager()) manager->enableLoudsSpeaker(false);
    return screen;
}

void VoipCallController::viewDidLoad() {
    buildBackground();
    const CGFloat height = applicationHeight();
    backgroundImage_ = std::make_shared<UIImageView>(UIImage::imageNamed("call_bg01"));
    backgroundImage_->setCenter(CGPointMake(160, bgView_->frame().size.height / 2));
    // Added before the labels and buttons so that they lie above it; a keypad sent to the back
    // ends up underneath.
    bgView_->addSubview(backgroundImage_);
    callerNameLabel_ = calls::whiteLabel(CGRectMake(60, 28, 200, 22), callerName_);
    callerNameLabel_->setFont(UIFont::systemFontOfSize(20));
    bgView_->addSubview(callerNameLabel_);
    callerNoLabel_ = calls::whiteLabel(CGRectMake(60, 54, 200, 20), callerNo_);
    callerNoLabel_->setFont(UIFont::systemFontOfSize(18));
    bgView_->addSubview(callerNoLabel_);
    realTimeStatusLabel_ = calls::whiteLabel(CGRectMake(0, 80, 320, 32), "网络正在连接请稍后...");
    realTimeStatusLabel_->setNumberOfLines(2);
    realTimeStatusLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    bgView_->addSubview(realTimeStatusLabel_);
    buildFunctionArea(height - 130);
    std::weak_ptr<VoipCallController> weak = selfAs<VoipCallController>();
    buildHangUpButton([weak] {
        if (auto screen = weak.lock()) screen->hangupCall();
    });
    // Placing the call comes after the layout because callBack and showNotPlaced change the labels
    // and buttons at once. Observing follows, when callid_ has been assigned for a call that was
    // placed.
    placeCall();
    observeCallEvents();
}

void VoipCallController::placeCall() {
    auto manager = calls::voipManager();
    // A callback yields no call id here, so this path returns before the check below, which would
    // otherwise report a failure.
    if (voipCallType_ == 2) {
        callBack();
        return;
    }
    if (manager && voipCallType_ == 1) callid_ = manager->makeCallWithType(rvcalltype::kVoice, callerNo_);
    if (manager && voipCallType_ == 0) callid_ = manager->makeCallWithType(rvcalltype::kTelephone, voipNo_);
    // Reached with no id when there is no manager or the type is none of those handled, and with
    // an empty one when the library gave none.
    if (!callid_ || callid_->empty()) showNotPlaced();
}

void VoipCallController::callBack() {
    realTimeStatusLabel_->setText("正在回拨...");
    // The phone call arrives outside this screen, so the in-call controls are taken away and just
    // the hang-up button is left.
    show(handfreeButton_, false);
    show(muteButton_, false);
    show(keyboardButton_, false);
    functionAreaView_->setHidden(true);
    show(hangUpButton_, true);
    auto manager = calls::voipManager();
    if (!manager) return;
    RVCallBackEntity entity;
    entity.src = DemoGlobalClass::sharedInstance().userName().value_or("");
    entity.dest = callerNo_;
    std::weak_ptr<VoipCallController> weak = selfAs<VoipCallController>();
    // The answer may come after the user has closed the screen, hence the weak pointer.
    manager->makeCallback(entity, [weak](const RVError& error, const RVCallBackEntity&) {
        auto screen = weak.lock();
        if (!screen) return;
        // Success is 200 here, unlike the speaker call in handfree, where it is 0.
        if (error.errorCode == 200) {
            screen->realTimeStatusLabel_->setText("回拨呼叫成功,请注意接听系统来电");
        } else {
            // The code and the description take a line each, split by the carriage return, and the
            // smaller font helps both fit the label's height of 32.
            screen->realTimeStatusLabel_->setFont(UIFont::systemFontOfSize(14));
            std::string text = "errorCode:" + std::to_string(error.errorCode);
            if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
            screen->realTimeStatusLabel_->setText(text);
            screen->bgView_->bringSubviewToFront(screen->realTimeStatusLabel_);
        }
        // Success and failure both leave the text up for 2 seconds before closing.
        screen->after(2.0, &VoipCallController::backFronts);
    });
}

// No closing is scheduled here: without a call id no event can match, so the message stays until
// the user presses hang up.
void VoipCallController::showNotPlaced() {
    realTimeStatusLabel_->setText("对方不在线或网络不给力");
    show(handfreeButton_, false);
    show(muteButton_, false);
    show(hangUpButton_, true);
    functionAreaView_->setHidden(true);
    putKeypadAway();
}

void VoipCallController::showConnecting() {
    // Set directly instead of through show(), since these two must be visible yet inactive until
    // status 4 arrives.
    handfreeButton_->setHidden(false);
    handfreeButton_->setEnabled(false);
    muteButton_->setHidden(false);
    muteButton_->setEnabled(false);
    show(hangUpButton_, true);
}

void VoipCallController::onCallEvents(const NSNotification& notification) {
    const VoIPCall* call = calls::callEventOf(notification);
    // Drops notifications without a call, those that come while no call has been placed, and those
    // of other calls.
    if (!call || !callid_ || call->callID != *callid_) return;
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    switch (call->callStatus) {
    case 0:
        realTimeStatusLabel_->setText("呼叫中...");
        showConnecting();
        break;
    case 1:
        if (auto manager = calls::voipManager()) manager->enableLoudsSpeaker(false);
        realTimeStatusLabel_->setText("等待对方接听");
        showConnecting();
        break;
    case 2:
        global.setIsCallBusy(false);
        realTimeStatusLabel_->setText(calls::failureText(call->reason));
        functionAreaView_->setHidden(true);
        // The keypad is a child of bgView_, not of the function area, so hiding the area would
        // leave an open keypad on the screen.
        putKeypadAway();
        show(handfreeButton_, false);
        show(muteButton_, false);
        // A busy line stays open for the library's busy tone and release.
        if (!calls::isBusyFailure(call->reason)) after(3.0, &VoipCallController::backFronts);
        break;
    case 4:
        global.setIsCallBusy(true);
        // Replaces the waiting text at once; startClock leaves a clock that is already running
        // alone.
        realTimeStatusLabel_->setText("00:00");
        startClock();
        show(handfreeButton_, true);
        show(muteButton_, true);
        show(hangUpButton_, true);
        break;
    case 10: realTimeStatusLabel_->setText("呼叫被转移..."); break;
    case 11:
        stopClock();
        global.setIsCallBusy(false);
        realTimeStatusLabel_->setText("正在挂机...");
        // The zero delay moves the closing out of this handler, so the observer is not removed
        // while its own notification is being delivered.
        after(0.0, &VoipCallController::backFronts);
        break;
    default: break;
    }
}

void VoipCallController::hangupCall() {
    // A callback has no call to release, so the screen only closes.
    if (voipCallType_ == 2) {
        after(1.0, &VoipCallController::backFronts);
        return;
    }
    // Stopped before the text changes, so that no later tick writes over it.
    stopClock();
    realTimeStatusLabel_->setText("正在挂机...");
    after(1.0, &VoipCallController::backFronts);
    // Although scheduled second, the release runs first: it has no delay, while the closing waits
    // 1 second. If status 11 closes the screen sooner, the later closing finds it closed and does
    // nothing.
    after(0.0, &VoipCallController::releaseCall);
}

void VoipCallController::releaseCall() {
    // The flag is cleared without waiting for an event, and even when there is no manager.
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
    if (auto manager = calls::voipManager()) manager->releaseCall(callid_.value_or(""));
}

// The target of the delayed closings; it may run more than once, as close() dismisses a single
// time.
void VoipCallController::backFronts() { close(); }
