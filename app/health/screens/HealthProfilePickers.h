#pragma once
// The pickers of the health profile screen's base rows: the wheel of the
// height (100 to 220 厘米) or the weight (30 to 130 公斤), and the birth date
// picker (1900-01-01 up to today), each sliding up under a toolbar over a
// dim layer that cancels when tapped. "确定" changes the loaded profile and
// the row's text when the value differs. It owns the picker views, made on
// first use. Main thread.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIToolbar.h"

#include <memory>
#include <string>

class HealthProfileForm;

class HealthProfilePickers : public platform::UIPickerViewDataSource,
                             public platform::UIPickerViewDelegate,
                             public std::enable_shared_from_this<HealthProfilePickers> {
public:
    // The pickers lie over the screen's view.
    void build(std::weak_ptr<platform::UIView> screenView, std::weak_ptr<HealthProfileForm> form);

    void nodeBaseHeightClickAction();
    void nodeBaseWeightClickAction();
    void pickerViewFinishedAction();
    void hiddenPickerView();
    void nodeBaseAgeClickAction();
    void ageDatePickerFinishedAction();
    void ageDatePickerCancelAction();
    void hiddenDatePicker();
    int numberOfComponentsInPickerView(platform::UIPickerView& picker) override;
    int numberOfRowsInComponent(platform::UIPickerView& picker, int component) override;
    std::string titleForRow(platform::UIPickerView& picker, int row, int component) override;

    const std::shared_ptr<platform::UIButton>& pickerBg();
    const std::shared_ptr<platform::UIToolbar>& toolBar();
    const std::shared_ptr<platform::UIPickerView>& pickerView();
    const std::shared_ptr<platform::UIDatePicker>& datePicker();

private:
    void openWheel(int tag);
    bool storeWheelValue(int tag, double value);
    // The dimming layer and the toolbar of an open picker, with its actions.
    void showPickerBar(const std::string& title, void (HealthProfilePickers::*cancel)(),
                       void (HealthProfilePickers::*done)());
    void slideIn(const std::shared_ptr<platform::UIView>& picker);
    void slideOut(const std::shared_ptr<platform::UIView>& picker);
    double viewHeight() const;

    std::weak_ptr<platform::UIView> screenView_;
    std::weak_ptr<HealthProfileForm> form_;
    std::shared_ptr<platform::UIButton> pickerBg_;
    std::shared_ptr<platform::UIToolbar> toolBar_;
    std::shared_ptr<platform::UIPickerView> pickerView_;
    std::shared_ptr<platform::UIDatePicker> datePicker_;
};
