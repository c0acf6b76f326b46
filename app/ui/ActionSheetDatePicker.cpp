/*
 * Shows a date wheel in a bottom sheet and reports the chosen date through a callback. The
 * constructor only stores the settings; loadView turns them into the dimmed view, the panel, the
 * bar and the wheel. Both bar buttons lead to finish, which closes the sheet and, for the
 * confirming button, passes on the date.
 */
#include "app/ui/ActionSheetDatePicker.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {
constexpr CGFloat kBarHeight = 44;
}

ActionSheetDatePicker::ActionSheetDatePicker(std::string title, UIDatePickerMode mode, UIDatePicker::Date selectedDate,
                                             Done done)
    : sheetTitle_(std::move(title)), mode_(mode), selectedDate_(selectedDate), done_(std::move(done)) {
    // This style leaves the presenter's view in place underneath, so it shows through the
    // translucent background.
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void ActionSheetDatePicker::show(const std::shared_ptr<UIViewController>& presenter) {
    presenter->presentViewController(selfAs<ActionSheetDatePicker>(), true);
}

// The wheel is made before the panel because its own height decides the panel's height and
// position.
void ActionSheetDatePicker::loadView() {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto dim = std::make_shared<UIView>(screen);
    dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    setView(dim);

    datePicker = std::make_shared<UIDatePicker>();
    datePicker->datePickerMode = mode_;
    datePicker->locale = "zh_CN";
    datePicker->setDate(selectedDate_);
    // Read before the wheel gets its final frame, while the height is still the wheel's own; the
    // same value is used again for that frame.
    const CGFloat pickerHeight = datePicker->frame().height();
    auto panel = std::make_shared<UIView>(
        CGRectMake(0, screen.height() - kBarHeight - pickerHeight, screen.width(), kBarHeight + pickerHeight));
    panel->setBackgroundColor(uicolor::color2());
    dim->addSubview(panel);

    // The sheet owns its buttons and the buttons own their tap closures, so a strong pointer here
    // would form a cycle and the sheet would not be freed.
    std::weak_ptr<ActionSheetDatePicker> weakSelf = selfAs<ActionSheetDatePicker>();
    auto barButton = [&](const std::string& title, bool done, CGFloat x) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(title);
        button->setTitleColor(uicolor::color1());
        button->setFrame(CGRectMake(x, 0, 60, kBarHeight));
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, done] {
            // The locked pointer also keeps the sheet alive until finish returns, even if the
            // dismissal drops the other owners.
            if (auto self = weakSelf.lock()) self->finish(done);
        });
        panel->addSubview(button);
        return button;
    };
    buttonCancel = barButton(TextConstants::cancel(), false, 0);
    buttonDone = barButton(TextConstants::done(), true, screen.width() - 60);

    auto title = std::make_shared<UILabel>(CGRectMake(60, 0, screen.width() - 120, kBarHeight));
    title->setText(sheetTitle_);
    title->setFont(uifont::font3());
    title->setTextColor(uicolor::color3());
    title->setTextAlignment(NSTextAlignment::Center);
    panel->addSubview(title);

    // The wheel starts right under the bar, at 44, and with its own height reaches exactly to the
    // panel's bottom.
    datePicker->setFrame(CGRectMake(0, kBarHeight, screen.width(), pickerHeight));
    panel->addSubview(datePicker);
}

// Reached only from the buttons that loadView makes, so the wheel exists by then. Cancelling
// leaves the completion empty, which makes the last step a no-op. The completion runs after the
// dismissal has been requested, within the same tap.
void ActionSheetDatePicker::finish(bool done) {
    const UIDatePicker::Date date = datePicker->date();
    Done completion = done ? done_ : nullptr;
    dismissViewControllerAnimated(true);
    if (completion) completion(date);
}
