#pragma once
// The wheels of a picker as they are shown and turned: side by side,
// sharing the picker's width equally (a date-and-time picker's day, which
// shows its weekday too, takes two shares), the selected row in the
// middle and the others above and below it. A wheel picker's wheels are its
// components; a date picker's are the parts of its date by mode (year,
// month and day; hour and minute; the day with hour and minute). The
// painter and the mouse use the same geometry.

#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIPickerView.h"

#include <string>

namespace platform {

class PickerWheels {
public:
    explicit PickerWheels(UIPickerView& picker);
    explicit PickerWheels(UIDatePicker& picker);

    int count() const;
    double rowHeight(int wheel) const;
    // The wheel under the x position (own coordinates), or -1.
    int wheelAt(double x) const;
    CGRect wheelFrame(int wheel) const;
    // The title of the row `steps` below the selected one (negative: above);
    // empty when the wheel has no row there.
    std::string title(int wheel, int steps) const;
    // Turns the wheel by the steps, as a finger leaves it: a wheel picker
    // selects the row (without telling its delegate) and a date picker
    // shows the date (without a value-changed event); pick() tells them.
    void turn(int wheel, int steps) const;

private:
    UIPickerView* picker_ = nullptr;
    UIDatePicker* datePicker_ = nullptr;
};

// The date of a date picker's wheel turned by the steps: a day, month,
// hour or minute wheel goes round within its month, year, day or hour; the
// day of a date-and-time picker and the year move the date on.
UIDatePicker::Date turnedDate(const UIDatePicker& picker, int wheel, int steps);

}  // namespace platform
