/*
 * Builds the parts that voice call screens share and runs their button actions and clock.
 * Everything is laid out by hand for a width of 320 points and hangs from bgView_, so
 * buildBackground has to come before the other build steps. Button actions, the event observer and
 * the clock reach the screen through weak pointers and do nothing once it has gone. The keypad is
 * made when first needed and from then on only moves in front of or behind its siblings. A
 * subclass supplies the call id, the clock label and the handling of events.
 */
#include "messaging/calls/VoiceCallScreen.h"

#include "clientlib/RVVoIPManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <cstdio>

using namespace platform;

namespace {

// The insets undo the usual side-by-side layout of a button: the image is lifted by 10 points,
// while the title is pushed to the bottom edge and pulled left so that it sits beneath the image.
// imageLeft differs per button to centre pictures of slightly different widths.
std::shared_ptr<UIButton> functionButton(CGFloat x, const char* image, const char* title, CGFloat imageLeft) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(x, 0, 79, 50));
    button->setImage(UIImage::imageNamed(image));
    button->setTitle(title);
    button->setTitleColor(UIColor::whiteColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    button->setTitleEdgeInsets(UIEdgeInsetsMake(50, -29, 0, 0));
    button->setImageEdgeInsets(UIEdgeInsetsMake(-10, imageLeft, 0, 0));
    return button;
}

// Runs a member of the screen from a button, unless the screen is gone.
template <typename Screen>
void connect(const std::shared_ptr<UIButton>& button, const std::weak_ptr<Screen>& weak, void (Screen::*member)()) {
    // The button is owned by the screen's view tree, so a strong pointer here would form a cycle
    // and the destructor would never run.
    button->addTarget(UIControlEvents::TouchUpInside, [weak, member] {
        if (auto screen = weak.lock()) (screen.get()->*member)();
    });
}

}  // namespace

VoiceCallScreen::~VoiceCallScreen() {
    stopClock();
    // The observer is registered under this raw address, so it must not outlive the object. The
    // removal is repeated here because a screen can go without close() having run.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    DemoGlobalClass::sharedInstance().setIsCallBusy(false);
}

CGFloat VoiceCallScreen::applicationHeight() { return UIScreen::mainScreen().applicationFrame().size.height; }

void VoiceCallScreen::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    view()->setBackgroundColor(calls::rgb(24, 24, 24));
    // The view can be about to appear before a subclass has called buildBackground, hence the
    // test.
    if (bgView_) bgView_->setBackgroundColor(calls::rgb(24, 24, 24));
}

void VoiceCallScreen::buildBackground() {
    // The screen is shown over the whole window; what it holds lies in the
    // application frame, below the status bar.
    view()->setBackgroundColor(calls::rgb(24, 24, 24));
    bgView_ = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    bgView_->setBackgroundColor(calls::rgb(24, 24, 24));
    view()->addSubview(bgView_);
}

// The buttons are 79 wide and start 90 apart, at 21, 111 and 201, which leaves gaps of 11 points.
void VoiceCallScreen::buildFunctionArea(CGFloat y) {
    std::weak_ptr<VoiceCallScreen> weak = selfAs<VoiceCallScreen>();
    functionAreaView_ = std::make_shared<UIView>(CGRectMake(0, y, 320, 50));
    functionAreaView_->setBackgroundColor(UIColor::clearColor());
    keyboardButton_ = functionButton(21, "dial_icon", "键盘", 22);
    connect(keyboardButton_, weak, &VoiceCallScreen::showKeyboardView);
    muteButton_ = functionButton(111, "mute_icon", "静音", 21);
    connect(muteButton_, weak, &VoiceCallScreen::mute);
    // Mute and hands-free have no use before the call is connected; the subclass enables them
    // through show() when it is.
    muteButton_->setEnabled(false);
    handfreeButton_ = functionButton(201, "handsfree_icon", "免提", 22);
    connect(handfreeButton_, weak, &VoiceCallScreen::handfree);
    handfreeButton_->setEnabled(false);
    for (const auto& button : {keyboardButton_, muteButton_, handfreeButton_}) functionAreaView_->addSubview(button);
    bgView_->addSubview(functionAreaView_);
}

void VoiceCallScreen::buildHangUpButton(std::function<void()> action) {
    hangUpButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    // The top lies 55 above the lower edge and the button is 42 high, so 13 points stay free below
    // it; 24 points are left on either side.
    hangUpButton_->setFrame(CGRectMake(24, applicationHeight() - 55, 272, 42));
    hangUpButton_->setImage(UIImage::imageNamed("call_hang_up_button"));
    hangUpButton_->setImage(UIImage::imageNamed("call_hang_up_button_on"), UIControlState::Highlighted);
    hangUpButton_->setAccessibilityLabel("挂断");
    hangUpButton_->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    bgView_->addSubview(hangUpButton_);
}

void VoiceCallScreen::observeCallEvents() {
    std::weak_ptr<VoiceCallScreen> weak = selfAs<VoiceCallScreen>();
    // Registered with this as the key, which is what close() and the destructor pass to remove it.
    NSNotificationCenter::defaultCenter().addObserver(this, KNOTIFICATION_onCallEvent,
                                                      [weak](const NSNotification& notification) {
                                                          if (auto screen = weak.lock())
                                                              screen->onCallEvents(notification);
                                                      });
}

void VoiceCallScreen::buildKeypad() {
    // The size is exactly 3 columns of 86 by 4 rows of 46. The lower edge is 145 above the bottom
    // of the frame, so a function area placed at height - 130 stays uncovered.
    keyboardView_ = std::make_shared<UIView>(CGRectMake(31, applicationHeight() - 329, 258, 184));
    keyboardView_->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<VoiceCallScreen> weak = selfAs<VoiceCallScreen>();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int k = 3 * i + j;
            // Cells 0 to 8 give the digits 1 to 9. The last row is special: cell 9 gives 10, the
            // star; cell 10 gives 0; cell 11 gives 11, the hash. The value selects the picture,
            // the tag and the label, and dtmfNumber decodes it again, so these must change
            // together.
            const int value = k == 10 ? 0 : k == 11 ? 11 : k + 1;
            char image[32];
            std::snprintf(image, sizeof image, "keyboard_%02d", value);
            auto key = UIButton::buttonWithType(UIButtonType::Custom);
            key->setFrame(CGRectMake(86 * j, 46 * i, 86, 46));
            key->setTag(kFirstKeyTag + value);
            key->setImage(UIImage::imageNamed(image));
            key->setImage(UIImage::imageNamed(std::string(image) + "_on"), UIControlState::Highlighted);
            key->setAccessibilityLabel(value == 10 ? "*" : value == 11 ? "#" : std::to_string(value));
            // Only the number is captured, so the action does not hold the button that stores it.
            const int tag = key->tag();
            key->addTarget(UIControlEvents::TouchUpInside, [weak, tag] {
                if (auto screen = weak.lock()) screen->dtmfNumber(tag);
            });
            keyboardView_->addSubview(key);
        }
    }
    bgView_->addSubview(keyboardView_);
}

void VoiceCallScreen::showKeyboardView() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The flag flips first and the rest follows its new value, so the first call builds the keypad
    // and shows it.
    isShowKeyboard_ = !isShowKeyboard_;
    if (!keyboardView_) buildKeypad();
    if (isShowKeyboard_) {
        bgView_->bringSubviewToFront(keyboardView_);
        keyboardButton_->setImage(UIImage::imageNamed("dial_icon_on"));
        keyboardButton_->setTitleColor(calls::onColour());
    } else {
        keyboardButton_->setImage(UIImage::imageNamed("dial_icon"));
        keyboardButton_->setTitleColor(UIColor::whiteColor());
        // Behind the background picture: neither seen nor touched.
        bgView_->sendSubviewToBack(keyboardView_);
    }
}

void VoiceCallScreen::putKeypadAway() {
    // Pretending the keypad is shown makes the toggle take its hiding branch whatever the state
    // was, and also resets the button's picture and colour.
    isShowKeyboard_ = true;
    showKeyboardView();
}

void VoiceCallScreen::dtmfNumber(int tag) {
    // Undoes the tag made in buildKeypad: 1005 sends "5", 1010 sends "*" and 1011 sends "#".
    const int digit = tag - kFirstKeyTag;
    const std::string key = digit >= 0 && digit <= 9 ? std::to_string(digit) : digit == 10 ? "*" : "#";
    if (auto manager = calls::voipManager()) manager->sendDTMF(currentCallId(), key);
}

void VoiceCallScreen::mute() {
    auto manager = calls::voipManager();
    if (!manager) return;
    // The manager's own mute status decides the direction; no copy is kept here that could drift
    // from it.
    if (manager->getMuteStatus()) {
        muteButton_->setImage(UIImage::imageNamed("mute_icon"));
        manager->setMute(false);
        muteButton_->setTitleColor(UIColor::whiteColor());
    } else {
        muteButton_->setImage(UIImage::imageNamed("mute_icon_on"));
        manager->setMute(true);
        muteButton_->setTitleColor(calls::onColour());
    }
}

void VoiceCallScreen::handfree() {
    auto manager = calls::voipManager();
    // The flag changes only if the manager reports 0. The button is then redrawn from the flag in
    // either case, so after a refusal it still shows the old state.
    if (manager && manager->enableLoudsSpeaker(!isLouder_) == 0) isLouder_ = !isLouder_;
    handfreeButton_->setImage(UIImage::imageNamed(isLouder_ ? "handsfree_icon_on" : "handsfree_icon"));
    handfreeButton_->setTitleColor(isLouder_ ? calls::onColour() : UIColor::whiteColor());
}

void VoiceCallScreen::startClock() {
    std::weak_ptr<VoiceCallScreen> weak = selfAs<VoiceCallScreen>();
    timer_.start([weak](const std::string& text) {
        auto screen = weak.lock();
        // A subclass may have no label yet, in which case the tick is dropped.
        if (auto label = screen ? screen->clockLabel() : nullptr) label->setText(text);
    });
}

void VoiceCallScreen::stopClock() { timer_.stop(); }

void VoiceCallScreen::show(const std::shared_ptr<UIButton>& button, bool shown) {
    // Hiding and disabling go together here; a button that should be visible but inactive has to
    // be set by hand.
    button->setHidden(!shown);
    button->setEnabled(shown);
}

void VoiceCallScreen::close() {
    stopClock();
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // Several delayed closings can be pending at once, for example one from the hang-up button and
    // one from a call event. The flag lets only the first dismiss the screen.
    if (closed_) return;
    closed_ = true;
    dismissViewControllerAnimated(true);
}
