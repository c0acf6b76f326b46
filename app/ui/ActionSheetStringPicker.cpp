/*
 * Lets the user pick one text from a list in a bottom sheet. The sheet is its own wheel's data
 * source and delegate, so the wheel reads its rows from here. loadView prepares the wheel, gets
 * the surrounding panel from makeActionSheet and joins the two; the bar buttons come back through
 * finish.
 */
#include "app/ui/ActionSheetStringPicker.h"

#include "app/ui/ActionSheet.h"

#include <algorithm>

using namespace platform;

// The start row is worked out from rows_, since the parameter has been moved from; rows_ must stay
// declared before initialSelection_. With three rows, -1 becomes 0 and 9 becomes 2. An empty list
// is handled apart because std::clamp needs its upper bound, here -1, not to be below the lower
// one.
ActionSheetStringPicker::ActionSheetStringPicker(std::string title, std::vector<std::string> rows, int initialSelection,
                                                 Done done)
    : sheetTitle_(std::move(title)),
      rows_(std::move(rows)),
      initialSelection_(rows_.empty() ? 0 : std::clamp(initialSelection, 0, static_cast<int>(rows_.size()) - 1)),
      done_(std::move(done)) {
    setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void ActionSheetStringPicker::show(const std::shared_ptr<UIViewController>& presenter) {
    presenter->presentViewController(selfAs<ActionSheetStringPicker>(), true);
}

std::string ActionSheetStringPicker::titleForRow(UIPickerView&, int row, int) {
    // A row outside the list gives an empty text instead of an invalid access.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : "";
}

void ActionSheetStringPicker::loadView() {
    pickerView = std::make_shared<UIPickerView>();
    // Source and delegate come first, then the reload, then the selection, so the wheel knows its
    // rows before one is selected.
    pickerView->setDataSource(selfAs<ActionSheetStringPicker>());
    pickerView->setDelegate(selfAs<ActionSheetStringPicker>());
    pickerView->reloadAllComponents();
    if (!rows_.empty()) pickerView->selectRow(initialSelection_, 0);
    const CGFloat pickerHeight = pickerView->frame().height();
    std::weak_ptr<ActionSheetStringPicker> weakSelf = selfAs<ActionSheetStringPicker>();
    ActionSheetParts sheet = makeActionSheet(*this, sheetTitle_, pickerHeight, [weakSelf](bool done) {
        if (auto self = weakSelf.lock()) self->finish(done);
    });
    buttonCancel = sheet.buttonCancel;
    buttonDone = sheet.buttonDone;
    pickerView->setFrame(CGRectMake(0, sheet.contentTop, sheet.panel->frame().width(), pickerHeight));
    sheet.panel->addSubview(pickerView);
}

// With an empty list, confirming acts like cancelling: the completion stays empty and rows_ is not
// indexed. The text is copied before the dismissal, so the reference given to the completion
// points to a local that lasts through the call.
void ActionSheetStringPicker::finish(bool done) {
    const int row = pickerView->selectedRowInComponent(0);
    Done completion = done && !rows_.empty() ? done_ : nullptr;
    const std::string value = completion ? rows_[static_cast<std::size_t>(row)] : std::string();
    dismissViewControllerAnimated(true);
    if (completion) completion(row, value);
}
