/*
 * Takes the picker from show to hiddenDatePicker, the end of both the confirm and the cancel path.
 * show places the wheel and the toolbar at the parent's bottom edge, out of view, and slides them
 * up over the dim layer; hiding slides them down and then removes them. The same views serve each
 * showing, so show sets their frames, limits and date anew. The parent is held weakly, and the
 * callback stays until the next show replaces it.
 */
#include "app/records/ServiceDatePicker.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/NSDate.h"

#include <chrono>

using namespace platform;

namespace {

// The cast from fractional seconds cuts off what is finer than the picker's own unit.
UIDatePicker::Date now() {
    return UIDatePicker::Date(std::chrono::duration_cast<UIDatePicker::Date::duration>(
        std::chrono::duration<double>(NSDate::date().timeIntervalSince1970())));
}

std::shared_ptr<UIColor> groupTableViewBackgroundColor() { return UIColor::colorWithHexString("#efeff4"); }

}  // namespace

// The tap handler is added here and not in show, which may run many times and would add one more
// each time. It cannot move to the constructor, where weak_from_this is still empty.
std::shared_ptr<ServiceDatePicker> ServiceDatePicker::make() {
    std::shared_ptr<ServiceDatePicker> picker(new ServiceDatePicker());
    picker->datePickerBg_->setAccessibilityLabel(TextConstants::cancel());
    picker->datePickerBg_->addTarget(UIControlEvents::TouchUpInside, [weakPicker = picker->weak_from_this()] {
        if (auto self = weakPicker.lock()) self->labelDatePickerCancelAction();
    });
    return picker;
}

// The dim layer is added first and the toolbar last, so the toolbar lies over the top of the
// wheel, which it overlaps once both are up.
void ServiceDatePicker::show(const std::shared_ptr<UIView>& parent, std::function<void(UIDatePicker::Date)> picked) {
    parent_ = parent;
    picked_ = std::move(picked);
    const double parentHeight = parent->frame().height();
    showDim(*parent);
    toolBar_->setFrame(CGRectMake(0, parentHeight, Constants::SCREEN_WIDTH(), 40));
    toolBar_->setBackgroundColor(groupTableViewBackgroundColor());
    datePicker_->setFrame(CGRectMake(0, parentHeight, Constants::SCREEN_WIDTH(), 240));
    datePicker_->setBackgroundColor(groupTableViewBackgroundColor());
    datePicker_->datePickerMode = UIDatePickerMode::DateAndTime;
    datePicker_->locale = "zh_CN";
    // The zero point of the count that now() uses, the start of 1970.
    datePicker_->minimumDate = UIDatePicker::Date{};
    // Read again at each showing; a limit kept from an earlier one would shut out the time since.
    datePicker_->maximumDate = now();
    datePicker_->setDate(now());
    parent->addSubview(datePicker_);
    parent->addSubview(toolBar_);
    setToolbarItems();
    slideIn(parentHeight);
}

void ServiceDatePicker::showDim(UIView& parent) {
    datePickerBg_->setUserInteractionEnabled(true);
    datePickerBg_->setFrame(CGRectMake(0, 0, parent.frame().width(), parent.frame().height()));
    datePickerBg_->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
    parent.addSubview(datePickerBg_);
}

void ServiceDatePicker::setToolbarItems() {
    // Wraps a method in a closure with a weak pointer: the toolbar belongs to this object, and its
    // items would otherwise keep their owner alive.
    auto action = [weakSelf = weak_from_this()](void (ServiceDatePicker::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        };
    };
    auto cancel = UIBarButtonItem::withTitle(TextConstants::cancel(), UIBarButtonItemStyle::Done,
                                             action(&ServiceDatePicker::labelDatePickerCancelAction));
    cancel->tintColor = ColorConstants::color4();
    auto title = UIBarButtonItem::withTitle(TextConstants::selectDate(), UIBarButtonItemStyle::Done, {});
    // A disabled item without an action serves as plain text; the flexible spaces on both sides
    // keep it between the two buttons.
    title->enabled = false;
    title->tintColor = UIColor::blackColor();
    auto ok = UIBarButtonItem::withTitle(TextConstants::ok(), UIBarButtonItemStyle::Done,
                                         action(&ServiceDatePicker::labelDatePickerFinishedAction));
    ok->tintColor = ColorConstants::color4();
    auto flexible = [] { return UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::FlexibleSpace); };
    toolBar_->setItems(
        {UIBarButtonItem::fixedSpace(10), cancel, flexible(), title, flexible(), ok, UIBarButtonItem::fixedSpace(10)});
}

// In a parent 600 high the 240 high wheel moves to 600 - 240 + 40 = 400 and the toolbar to 395,
// covering the wheel down to 435. The closure holds the views and not this object.
void ServiceDatePicker::slideIn(double parentHeight) {
    UIView::animateWithDuration(0.4, [picker = datePicker_, bar = toolBar_, parentHeight] {
        const double pickerHeight = picker->frame().height();
        CGRect wheel = picker->frame();
        wheel.origin.y = parentHeight - pickerHeight + 40;
        picker->setFrame(wheel);
        CGRect frame = bar->frame();
        frame.origin.y = parentHeight - pickerHeight + 35;
        bar->setFrame(frame);
    });
}

// The callback gets the date before the hiding starts; an empty callback is skipped.
void ServiceDatePicker::labelDatePickerFinishedAction() {
    if (picked_) picked_(datePicker_->date());
    hiddenDatePicker();
}

void ServiceDatePicker::labelDatePickerCancelAction() { hiddenDatePicker(); }

// If the parent is gone the height counts as 0: the views go to 0, pass the check at the end and
// are removed. If shown again meanwhile in a parent 600 high, the wheel stands at 400, and the
// check leaves it there.
void ServiceDatePicker::hiddenDatePicker() {
    auto parent = parent_.lock();
    const double parentHeight = parent ? parent->frame().height() : 0;
    UIView::animateWithDuration(
        0.2,
        [picker = datePicker_, bar = toolBar_, parentHeight] {
            for (const std::shared_ptr<UIView>& slid :
                 {std::static_pointer_cast<UIView>(picker), std::static_pointer_cast<UIView>(bar)}) {
                CGRect frame = slid->frame();
                frame.origin.y = parentHeight;
                slid->setFrame(frame);
            }
        },
        [picker = datePicker_, bar = toolBar_, parentHeight](bool) {
            // Below the screen's edge they are gone from view (unless shown again meanwhile).
            if (picker->frame().origin.y < parentHeight) return;
            picker->removeFromSuperview();
            bar->removeFromSuperview();
        });
    // Goes at once, without waiting for the slide, so the parent can be touched again immediately.
    datePickerBg_->removeFromSuperview();
}
