/*
 * Builds a toast and hands its lifetime to the main loop. The timer's closure owns the toast until
 * it fires, then hideToast passes ownership to a second timer that lasts as long as the fade. A
 * touch starts the same fade earlier, without cancelling the first timer.
 */
#include "app/ui/ToastClass.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {

platform::CGSize screenSizeAtFirstToast() {
    // Read once and kept, so later toasts use the same limit even if the screen's bounds change.
    static const platform::CGSize size = platform::UIScreen::mainScreen().bounds().size;
    return size;
}

}  // namespace

// The text gets the screen's width less 40: on a screen 320 wide, at most 280 by 60.
ToastClass::ToastClass()
    : toastSetting(std::make_shared<ToastSettingClass>()), frameSize{screenSizeAtFirstToast().width - 40, 60} {}

std::shared_ptr<ToastClass> ToastClass::initWithText(const std::string& text) {
    std::shared_ptr<ToastClass> toast(new ToastClass());
    toast->show(text);
    return toast;
}

platform::CGSize ToastClass::sizeWithString(const std::string& text, const platform::UIFont& font) const {
    return platform::TextMeasure::boundingRect(text, frameSize, font, 1, platform::NSLineBreakMode::ByTruncatingTail);
}

void ToastClass::show(const std::string& text) {
    using namespace platform;
    // The setting is read while initWithText is still running, so changing toastSetting on the
    // returned toast does not alter its text.
    const auto font = UIFont::systemFontOfSize(toastSetting->textFont);
    const CGSize size = sizeWithString(text, *font);

    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, size.width, size.height));
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextColor(UIColor::whiteColor());

    view = std::make_shared<UIButton>();
    // The margin is the total per direction, so the centred label has 5 points on each side.
    view->setFrame(CGRectMake(0, 0, size.width + frameMarginSize, size.height + frameMarginSize));
    label->setCenter({view->frame().size.width / 2, view->frame().size.height / 2});
    view->addSubview(label);
    view->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.7));
    view->layer().cornerRadius = 5;

    if (auto window = UIApplication::sharedApplication().keyWindow()) {
        const CGSize windowSize = window->frame().size;
        view->setCenter({windowSize.width * 0.5, windowSize.height * 0.5 + 10});
        window->addSubview(view);
    }

    // The toast owns the button, so a strong capture in its action would be a cycle.
    std::weak_ptr<ToastClass> weakSelf = weak_from_this();
    view->addTarget(UIControlEvents::TouchDown, [weakSelf] {
        if (auto self = weakSelf.lock()) self->hideToast();
    });
    // The timer keeps the toast alive until it fires.
    MainLoop::shared().postAfter(lifetime, [self = shared_from_this()] { self->hideToast(); });
}

// Runs a second time when the timer fires after a touch, fading to the same alpha and removing the
// same box.
void ToastClass::hideToast() {
    auto box = view;
    platform::UIView::animateWithDuration(fadeDuration, [box] { box->setAlpha(0); });
    // The box is removed when the fade has run its course.
    platform::MainLoop::shared().postAfter(fadeDuration,
                                           [self = shared_from_this(), box] { box->removeFromSuperview(); });
}
