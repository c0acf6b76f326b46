#include "app/ui/ActionSheetDatePicker.h"

#include "app/ui/ActionSheet.h"

using namespace platform;

ActionSheetDatePicker::ActionSheetDatePicker(std::string title, UIDatePickerMode mode, UIDatePicker::Date selectedDate,
                                             Done done)
    : sheetTitle_(std::move(title)), mode_(mode), selectedDate_(selectedDate), done_(std::move(done)) {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void ActionSheetDatePicker::show(const std::shared_ptr<UIViewController>& presenter) {
    presenter->presentViewController(selfAs<ActionSheetDatePicker>(), true);
}

void ActionSheetDatePicker::loadView() {
    datePicker = std::make_shared<UIDatePicker>();
    datePicker->datePickerMode = mode_;
    datePicker->locale = "zh_CN";
    datePicker->setDate(selectedDate_);
    const CGFloat pickerHeight = datePicker->frame().height();
    std::weak_ptr<ActionSheetDatePicker> weakSelf = selfAs<ActionSheetDatePicker>();
    ActionSheetParts sheet = makeActionSheet(*this, sheetTitle_, pickerHeight, [weakSelf](bool done) {
        if (auto self = weakSelf.lock()) self->finish(done);
    });
    buttonCancel = sheet.buttonCancel;
    buttonDone = sheet.buttonDone;
    datePicker->setFrame(CGRectMake(0, sheet.contentTop, sheet.panel->frame().width(), pickerHeight));
    sheet.panel->addSubview(datePicker);
}

void ActionSheetDatePicker::finish(bool done) {
    const UIDatePicker::Date date = datePicker->date();
    Done completion = done ? done_ : nullptr;
    dismissViewControllerAnimated(true);
    if (completion) completion(date);
}
