/*
 * Shows modal boxes and a short fading message. The static calls build a box without a delegate,
 * so a tap just closes it. The instance calls go through showWithCompletion, which makes the
 * instance the delegate and stores the closure; the tap then arrives in
 * alertViewClickedButtonAtIndex, which schedules the closure after the stored delay. Closure and
 * delay belong to the instance, not to a box.
 */
#include "app/ui/AlertView.h"

#include "app/ui/Constants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/util/TextConstants.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWindow.h"

#include <utility>

using namespace platform;

namespace {

// The box starts with no delegate; showWithCompletion adds one where a tap has to run something.
// `button` takes the cancel place, index 0, and `others` follow from index 1.
std::shared_ptr<UIAlertView> makeBox(const std::string& message, const std::string& button,
                                     std::vector<std::string> others = {}) {
    return std::make_shared<UIAlertView>(TextConstants::operationInfo(), message, nullptr, button, std::move(others));
}

}  // namespace

// Held by a shared_ptr because showWithCompletion calls shared_from_this, which throws on an
// object no shared_ptr owns.
std::shared_ptr<AlertView> AlertView::sharedInstance() {
    static const std::shared_ptr<AlertView> instance = std::make_shared<AlertView>();
    return instance;
}

bool AlertView::isEmpty(const std::string& text, const std::string& content) {
    if (!text.empty()) return false;
    showAlert(content);
    return true;
}

void AlertView::showAlert(const std::string& message) { showAlert(message, TextConstants::ok()); }

void AlertView::showAlert(const std::string& message, const std::string& buttonValue) {
    makeBox(message, buttonValue)->show();
}

void AlertView::showMessage(const std::string& text) {
    auto window = UIApplication::sharedApplication().keyWindow();
    // A placeholder frame; the real one is set below, once the text has been measured.
    auto box = std::make_shared<UIView>(CGRectMake(1, 1, 1, 1));
    box->setBackgroundColor(UIColor::blackColor());
    box->setAlpha(1);
    box->layer().cornerRadius = 5;
    box->setClipsToBounds(true);
    if (window) window->addSubview(box);

    const CGSize size = String::textSize(text, *UIFont::systemFontOfSize(17), CGSizeMake(290, 9000));
    auto label = std::make_shared<UILabel>(CGRectMake(10, 5, size.width, size.height));
    label->setText(text);
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::boldSystemFontOfSize(15));
    box->addSubview(label);

    // The text gets 10 points of margin at the sides and 5 above and below. A text of 100 by 20 on
    // a 320 by 480 screen gives a box 120 by 30 at x = (320 - 100 - 20) * 0.5 = 100 and y = 430.
    box->setFrame(CGRectMake((Constants::SCREEN_WIDTH() - size.width - 20) * 0.5, Constants::SCREEN_HEIGHT() - 50,
                             size.width + 20, size.height + 10));
    UIView::animateWithDuration(messageDuration, [box] { box->setAlpha(0); });
    // The box goes when the fade has run its course.
    MainLoop::shared().postAfter(messageDuration, [box] { box->removeFromSuperview(); });
}

void AlertView::showAlert(const std::string& message, Completion completion) {
    showWithCompletion(makeBox(message, TextConstants::ok()), std::move(completion));
}

void AlertView::showAlertWithCancel(const std::string& message, const std::string& buttonTitle, Completion completion) {
    auto box = makeBox(message, TextConstants::cancel(), {buttonTitle});
    box->setTag(cancelAlertTag);
    showWithCompletion(box, std::move(completion));
}

void AlertView::showAlert(const std::string& message, double delaySecond, Completion completion) {
    // Stored before the box is shown, so that the tap finds it.
    delaySecond_ = delaySecond;
    showAlert(message, std::move(completion));
}

void AlertView::showWithCompletion(const std::shared_ptr<UIAlertView>& box, Completion completion) {
    // Delegate and closure are both in place before the box appears, so no tap can miss them.
    box->setDelegate(shared_from_this());
    completion_ = std::move(completion);
    box->show();
}

void AlertView::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // Index 0 alone does not mean cancel: in a box with a single button, the confirming button has
    // index 0 too. The tag tells the two kinds of box apart.
    const bool cancelled = buttonIndex == 0 && alertView.tag() == cancelAlertTag && alertView.cancelButtonIndex() == 0;
    if (cancelled) return;
    std::weak_ptr<AlertView> weakSelf = weak_from_this();
    // The exchange hands over the delay and resets it to 0, so it serves one tap. A cancelling tap
    // has returned earlier and leaves the delay as it was.
    delay(std::exchange(delaySecond_, 0), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The closure held when the delay ends: a box shown meanwhile replaced it.
        const Completion run = self->completion_;
        // Runs a local copy, because the closure may show another box and so replace completion_
        // while it is still running.
        if (run) run();
    });
}
