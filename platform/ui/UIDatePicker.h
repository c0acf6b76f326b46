#pragma once
// A date and time wheel with a mode, a locale and an optional range.

#include "platform/ui/UIControl.h"

#include <chrono>
#include <optional>

namespace platform {

enum class UIDatePickerMode { Time, Date, DateAndTime, CountDownTimer };

class UIDatePicker : public UIControl {
public:
    using Date = std::chrono::system_clock::time_point;

    UIDatePicker() : UIControl(CGRectMake(0, 0, 320, 216)) {}

    UIDatePickerMode datePickerMode = UIDatePickerMode::DateAndTime;
    // A locale name such as "zh_CN"; recorded.
    std::string locale;
    std::optional<Date> minimumDate;
    std::optional<Date> maximumDate;

    Date date() const { return date_; }
    // Sets the date (kept within the range) without sending value-changed.
    void setDate(Date date, bool animated = false);
    // A user's pick: kept within the range, then value-changed.
    void pickDate(Date date);

    std::string screenKind() const override { return "date"; }
    // The date in local time: "YYYY-MM-DD", "HH:MM" or both, by mode.
    std::string screenText() const override;
    std::string typeName() const override { return "UIDatePicker"; }

private:
    Date clamp(Date date) const;
    Date date_ = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::system_clock::now());
};

}  // namespace platform
