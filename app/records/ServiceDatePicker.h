#pragma once
// The date-and-time picker of the service record editor: the wheel with its
// toolbar ("取消", "选则日期", "确定") sliding up from the bottom over a dim
// layer that cancels when tapped. Up to now, in Chinese. It owns those views.
// Main thread.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIToolbar.h"

#include <functional>
#include <memory>

class ServiceDatePicker : public std::enable_shared_from_this<ServiceDatePicker> {
public:
    static std::shared_ptr<ServiceDatePicker> make();

    // Slides the picker up in the parent, on now; "确定" hands the picked
    // moment to picked.
    void show(const std::shared_ptr<platform::UIView>& parent,
              std::function<void(platform::UIDatePicker::Date)> picked);
    void labelDatePickerFinishedAction();
    void labelDatePickerCancelAction();
    void hiddenDatePicker();

    const std::shared_ptr<platform::UIDatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<platform::UIToolbar>& toolBar() const { return toolBar_; }

private:
    ServiceDatePicker() = default;
    void showDim(platform::UIView& parent);
    void setToolbarItems();
    void slideIn(double parentHeight);

    std::weak_ptr<platform::UIView> parent_;
    std::function<void(platform::UIDatePicker::Date)> picked_;
    std::shared_ptr<platform::UIDatePicker> datePicker_ = std::make_shared<platform::UIDatePicker>();
    std::shared_ptr<platform::UIToolbar> toolBar_ = std::make_shared<platform::UIToolbar>();
    std::shared_ptr<platform::UIButton> datePickerBg_ = std::make_shared<platform::UIButton>();
};
