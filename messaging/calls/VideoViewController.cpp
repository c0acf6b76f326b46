/*
 * Runs one video call from dialling or ringing to its end. The factory turns on the speaker and
 * picks a camera, viewDidLoad() builds the views and places an outgoing call, and from then on
 * call events with the matching ID drive the screen. Three bars share the bottom strip, one each
 * for dialling, ringing and talking. Hanging up, failure and release all lead to backFront(),
 * which dismisses the screen once. The call manager can be null and is checked at each use.
 */
#include "messaging/calls/VideoViewController.h"

#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {

// The last three characters of an account of four or more, else nothing.
std::string lastThree(const std::string& account) {
    // "10012345" gives "345"; an account of exactly three characters gives nothing.
    return account.size() >= 4 ? account.substr(account.size() - 3) : std::string();
}

}  // namespace

std::shared_ptr<VideoViewController> VideoViewController::initWithCallerName(std::string callerName, std::string voipNo,
                                                                             std::int64_t callStatus) {
    auto screen = std::make_shared<VideoViewController>();
    screen->callerName_ = std::move(callerName);
    screen->voipNo_ = std::move(voipNo);
    screen->callStatus_ = callStatus;
    if (auto manager = calls::voipManager()) {
        manager->enableLoudsSpeaker(true);
        screen->cameraInfoArr_ = manager->getCameraInfo();
    }
    // Needs the camera list fetched just above; run earlier, it would find no list and ask for
    // camera 0 at 0 frames.
    screen->selectCurrentCamera();
    return screen;
}

// Covers a screen that goes away without backFront(). Repeating the work after it does no harm,
// since stopping an idle timer changes nothing, while the observer is registered under this
// address and must not outlive it.
VideoViewController::~VideoViewController() {
    timer_.stop();
    NSNotificationCenter::defaultCenter().removeObserver(this);
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
}

void VideoViewController::selectCurrentCamera() {
    auto manager = calls::voipManager();
    if (!manager) return;
    // With no camera (or none at that position) camera 0 at 0 frames a second.
    std::int64_t index = 0;
    std::int64_t fps = 0;
    // With two cameras the positions 0 and 1 pass; a negative position is ruled out before the
    // conversion to an unsigned type.
    if (cameraInfoArr_ && curCameraIndex_ >= 0 && static_cast<std::size_t>(curCameraIndex_) < cameraInfoArr_->size()) {
        const CameraDeviceInfo& camera = (*cameraInfoArr_)[static_cast<std::size_t>(curCameraIndex_)];
        index = camera.index;
        // Only the first capability counts, and a camera that lists none keeps the rate 0.
        if (camera.capabilityArray && !camera.capabilityArray->empty()) fps = camera.capabilityArray->front().maxfps;
    }
    manager->selectCamera(index, 0, fps, true);
}

void VideoViewController::viewDidLoad() {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    // The screen is shown over the whole window; what it holds lies in the
    // application frame, below the status bar.
    view()->setBackgroundColor(calls::rgb(45, 52, 61));
    bgView_ = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    bgView_->setBackgroundColor(calls::rgb(45, 52, 61));
    view()->addSubview(bgView_);
    // Height of the application frame, from which the video areas and the bars are placed.
    const CGFloat h = bgView_->frame().size.height;

    imgViewStatus_ = std::make_shared<UIImageView>(UIImage::imageNamed("point_bg"));
    imgViewStatus_->setFrame(CGRectMake(0, 0, 320, 29));
    bgView_->addSubview(imgViewStatus_);
    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed("video_icon"));
    picture->setCenter(CGPointMake(160, 213));
    bgView_->addSubview(picture);
    statusLabel_ = calls::whiteLabel(CGRectMake(5, 0, 265, 29), "");
    statusLabel_->setFont(UIFont::systemFontOfSize(13));
    statusLabel_->setTextAlignment(NSTextAlignment::Left);
    bgView_->addSubview(statusLabel_);
    // Leaves the bottom 54 for the bar: with a height of 548 the remote picture ends at 494, where
    // the bar begins.
    remoteVideoView_ = std::make_shared<UIView>(CGRectMake(0, 0, 320, h - 54));
    remoteVideoView_->setBackgroundColor(UIColor::clearColor());
    remoteVideoView_->setAccessibilityIdentifier("remoteVideoView");
    bgView_->addSubview(remoteVideoView_);
    // The smaller offset keeps the local picture clear of the bar on short screens. At a height of
    // 460 the bar begins at 406 and the picture ends at 390; from 330 it would reach 437.
    localVideoView_ = std::make_shared<UIView>(CGRectMake(15, h <= 480 ? 283 : 330, 80, 107));
    localVideoView_->setAccessibilityIdentifier("localVideoView");
    bgView_->addSubview(localVideoView_);

    if (callStatus_ == kIncoming) {
        statusLabel_->setText(voipNo_ + "邀请您进行视频通话");
        incomingCallViewLayout();
    } else {
        // An outgoing call gets its ID here, an incoming one through setCallID(). The ID stays
        // empty without a manager or when the call could not be placed; the bar is shown even so,
        // which leaves the user a way to close the screen.
        if (auto manager = calls::voipManager()) callID_ = manager->makeCallWithType(rvcalltype::kVideo, voipNo_);
        statusLabel_->setText(callID_.empty() ? "对方不在线或网络不给力" : "正在等待对方接受邀请......");
        makeCallViewLayout();
    }
    std::weak_ptr<VideoViewController> weak = selfAs<VideoViewController>();
    // Subscribes last, because the handler writes to the labels and compares events with callID_,
    // and both have to be in place.
    NSNotificationCenter::defaultCenter().addObserver(this, KNOTIFICATION_onCallEvent,
                                                      [weak](const NSNotification& notification) {
                                                          if (auto screen = weak.lock())
                                                              screen->onCallEvents(notification);
                                                      });
}

void VideoViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Both video views come from viewDidLoad(), which runs before the first appearance; they are
    // handed over again at each later one.
    if (auto manager = calls::voipManager()) manager->setVideoView(remoteVideoView_, localVideoView_);
}

void VideoViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // Undoes the speaker setting made by the factory and by the talking state.
    if (auto manager = calls::voipManager()) manager->enableLoudsSpeaker(false);
}

// Every bar gets the same frame, so showBar() has to decide which one is seen.
std::shared_ptr<UIView> VideoViewController::makeBar() {
    auto bar = std::make_shared<UIView>(CGRectMake(0, bgView_->frame().size.height - 54, 320, 54));
    bar->setBackgroundColor(calls::rgb(75, 85, 150));
    bgView_->addSubview(bar);
    return bar;
}

// The image name is a stem: "video_button" loads "video_button_off" for the normal state and
// "video_button_on" for the pressed one. The member pointer is called only if the screen still
// exists at the tap.
std::shared_ptr<UIButton> VideoViewController::barButton(CGRect frame, const std::string& image,
                                                         const std::string& title,
                                                         void (VideoViewController::*action)()) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageNamed(image + "_off"));
    button->setBackgroundImage(UIImage::imageNamed(image + "_on"), UIControlState::Highlighted);
    button->setTitle(title);
    button->setTitleColor(UIColor::whiteColor());
    std::weak_ptr<VideoViewController> weak = selfAs<VideoViewController>();
    button->addTarget(UIControlEvents::TouchUpInside, [weak, action] {
        if (auto screen = weak.lock()) (screen.get()->*action)();
    });
    return button;
}

void VideoViewController::showBar(const std::shared_ptr<UIView>& bar) {
    // The bars share one place: the one in front is the only one seen.
    for (const auto& other : {makeCallView_, incomingCallView_, callingView_}) {
        // Bars are built on first use, so some may still be null. After an answered incoming call,
        // for example, the ringing bar is hidden, the talking bar shown and the dialling bar was
        // never made.
        if (other) other->setHidden(other != bar);
    }
    bgView_->bringSubviewToFront(bar);
}

void VideoViewController::makeCallViewLayout() {
    if (!makeCallView_) {
        makeCallView_ = makeBar();
        makeCallView_->addSubview(
            barButton(CGRectMake(15, 6, 291, 42), "video_button2", "结束视频通话", &VideoViewController::hangup));
    }
    showBar(makeCallView_);
}

void VideoViewController::incomingCallViewLayout() {
    if (!incomingCallView_) {
        incomingCallView_ = makeBar();
        incomingCallView_->addSubview(
            barButton(CGRectMake(15, 6, 201, 42), "video_button", "开始视频通话", &VideoViewController::answer));
        incomingCallView_->addSubview(
            barButton(CGRectMake(238, 6, 76, 42), "video_button1", "结束", &VideoViewController::hangup));
    }
    showBar(incomingCallView_);
}

// For an incoming call this runs twice, from answer() and again from the event for status 4; the
// null check keeps the second run from building another bar.
void VideoViewController::callingViewLayout() {
    statusLabel_->setHidden(true);
    imgViewStatus_->setHidden(true);
    if (!callingView_) {
        callingView_ = makeBar();
        callingView_->addSubview(
            barButton(CGRectMake(238, 6, 76, 42), "video_button1", "结束", &VideoViewController::hangup));
        tipsLabel_ = calls::whiteLabel(CGRectMake(5, 15, 140, 24), "");
        tipsLabel_->setTextAlignment(NSTextAlignment::Left);
        tipsLabel_->setText("与" + lastThree(voipNo_) + "视频通话中");
        callingView_->addSubview(tipsLabel_);
        timeLabel_ = calls::whiteLabel(CGRectMake(155, 15, 60, 24), "");
        timeLabel_->setTextAlignment(NSTextAlignment::Right);
        callingView_->addSubview(timeLabel_);
        // A switch makes sense from two cameras on; a missing list counts as none.
        if (cameraInfoArr_ && cameraInfoArr_->size() > 1) {
            cameraSwitchButton_ = UIButton::buttonWithType(UIButtonType::Custom);
            cameraSwitchButton_->setFrame(CGRectMake(230, 35, 70, 35));
            cameraSwitchButton_->setImage(UIImage::imageNamed("camera_switch"));
            cameraSwitchButton_->setAccessibilityLabel("切换摄像头");
            std::weak_ptr<VideoViewController> weak = selfAs<VideoViewController>();
            cameraSwitchButton_->addTarget(UIControlEvents::TouchUpInside, [weak] {
                if (auto screen = weak.lock()) screen->switchCamera();
            });
            bgView_->addSubview(cameraSwitchButton_);
        }
    }
    showBar(callingView_);
}

// Accepts the call and moves on to the talking bar, or closes the screen if that fails. A missing
// manager yields -1 and so takes the failure path. The clock does not start here but with the
// event for status 4, so the time label stays empty until then.
void VideoViewController::answer() {
    auto manager = calls::voipManager();
    const int result = manager ? manager->acceptCall(callID_, rvcalltype::kVideo) : -1;
    UIApplication::sharedApplication().setIdleTimerDisabled(true);
    if (result != 0) {
        backFront();
    } else {
        callingViewLayout();
    }
}

void VideoViewController::switchCamera() {
    const std::size_t count = cameraInfoArr_ ? cameraInfoArr_->size() : 0;
    // Steps round the list: with two cameras 0 becomes 1 and 1 becomes 0. An empty list gives 0
    // again.
    if (++curCameraIndex_ >= static_cast<std::int64_t>(count)) curCameraIndex_ = 0;
    selectCurrentCamera();
}

void VideoViewController::onCallEvents(const NSNotification& notification) {
    const VoIPCall* call = calls::callEventOf(notification);
    // The delegate posts the events of every call, so those of another call must be dropped before
    // they touch this screen or the busy flag.
    if (!call || call->callID != callID_) return;
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    switch (call->callStatus) {
    case 0: statusLabel_->setText("呼叫中..."); break;
    case 1: statusLabel_->setText("等待对方接听"); break;
    case 2:
        global.setIsCallBusy(false);
        statusLabel_->setText(calls::failureText(call->reason));
        // The reason can be read for three seconds; hangup() then takes one more second to close,
        // about four in all.
        after(3.0, &VideoViewController::hangup);
        break;
    case 4:
        global.setIsCallBusy(true);
        // Must come before the time label is used, because the label is created together with the
        // talking bar.
        callingViewLayout();
        statusLabel_->setText("通话中...");
        timeLabel_->setText("00:00");
        // The first tick is immediate and replaces "00:00" at once. Should status 4 come again,
        // the running clock carries on and is not restarted.
        timer_.start(
            [weak = std::weak_ptr<VideoViewController>(selfAs<VideoViewController>())](const std::string& text) {
                if (auto screen = weak.lock()) screen->timeLabel_->setText(text);
            });
        if (auto manager = calls::voipManager()) manager->enableLoudsSpeaker(true);
        break;
    case 11:
        global.setIsCallBusy(false);
        statusLabel_->setText("正在挂机...");
        // hangup() may already have scheduled the same close; closed_ makes the later one end
        // without a second dismissal.
        after(1.0, &VideoViewController::backFront);
        break;
    default: break;
    }
}

// Stops the clock at once but leaves the rest to delayed steps. Although scheduled second, the
// release has no delay and runs before the close, which follows after a second whether or not an
// event confirms the release.
void VideoViewController::hangup() {
    timer_.stop();
    statusLabel_->setText("正在挂机...");
    after(1.0, &VideoViewController::backFront);
    after(0.0, &VideoViewController::releaseCall);
}

void VideoViewController::releaseCall() {
    // The flag is lowered even without a manager, so that the next incoming call is not rejected
    // as busy.
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
    if (auto manager = calls::voipManager()) manager->releaseCall(callID_);
}

// Every way out ends here, possibly more than once. The clock and the subscription go first, so no
// later event can change a closing screen; closed_ is set before the dismissal, which therefore
// happens a single time.
void VideoViewController::backFront() {
    timer_.stop();
    NSNotificationCenter::defaultCenter().removeObserver(this);
    if (closed_) return;
    closed_ = true;
    dismissViewControllerAnimated(true);
}
