#pragma once
// A picker of one text from a list that comes up from the bottom of the
// screen over a dimmed background: a bar with "取消", the title and "完成",
// and the wheel of rows below it, the initial row selected. "完成" hands the
// wheel's row to the completion and closes the sheet; "取消" only closes it.
// An initial row outside the list selects the nearest row.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ActionSheetStringPicker : public platform::UIViewController,
                                public platform::UIPickerViewDataSource,
                                public platform::UIPickerViewDelegate {
public:
    using Done = std::function<void(int selectedIndex, const std::string& selectedValue)>;

    ActionSheetStringPicker(std::string title, std::vector<std::string> rows, int initialSelection, Done done);

    // Presents the sheet over the screen, animated.
    void show(const std::shared_ptr<platform::UIViewController>& presenter);

    void loadView() override;

    int numberOfComponentsInPickerView(platform::UIPickerView&) override { return 1; }
    int numberOfRowsInComponent(platform::UIPickerView&, int) override { return static_cast<int>(rows_.size()); }
    std::string titleForRow(platform::UIPickerView&, int row, int) override;

    std::shared_ptr<platform::UIPickerView> pickerView;
    std::shared_ptr<platform::UIButton> buttonCancel;
    std::shared_ptr<platform::UIButton> buttonDone;

private:
    void finish(bool done);

    std::string sheetTitle_;
    std::vector<std::string> rows_;
    int initialSelection_;
    Done done_;
};
