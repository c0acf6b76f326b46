#pragma once
// A date picker that comes up from the bottom of the screen over a dimmed
// background: a bar with "取消", the title and "完成", and the wheel below
// it. "完成" hands the wheel's date to the completion and closes the sheet;
// "取消" only closes it. Shown with show(), over the presenting screen.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class ActionSheetDatePicker : public platform::UIViewController {
public:
    using Done = std::function<void(platform::UIDatePicker::Date date)>;

    ActionSheetDatePicker(std::string title, platform::UIDatePickerMode mode, platform::UIDatePicker::Date selectedDate,
                          Done done);

    // Presents the sheet over the screen, animated.
    void show(const std::shared_ptr<platform::UIViewController>& presenter);

    void loadView() override;

    std::shared_ptr<platform::UIDatePicker> datePicker;
    std::shared_ptr<platform::UIButton> buttonCancel;
    std::shared_ptr<platform::UIButton> buttonDone;

private:
    void finish(bool done);

    std::string sheetTitle_;
    platform::UIDatePickerMode mode_;
    platform::UIDatePicker::Date selectedDate_;
    Done done_;
};
