/*
 * Holds a date within optional bounds and shows it as local time. Code sets it silently through
 * setDate, while a user's choice goes through pickDate, which a disabled picker ignores and which
 * sends value-changed even if the date stays the same.
 */
#include "platform/ui/UIDatePicker.h"

#include <ctime>

namespace platform {

// A date equal to a bound is kept, and a bound that is not set does not limit.
UIDatePicker::Date UIDatePicker::clamp(Date date) const {
    if (minimumDate && date < *minimumDate) return *minimumDate;
    if (maximumDate && date > *maximumDate) return *maximumDate;
    return date;
}

void UIDatePicker::setDate(Date date, bool) { date_ = clamp(date); }

void UIDatePicker::pickDate(Date date) {
    if (!isEnabled()) return;
    date_ = clamp(date);
    sendActionsForControlEvents(UIControlEvents::ValueChanged);
}

std::string UIDatePicker::screenText() const {
    std::time_t seconds = std::chrono::system_clock::to_time_t(date_);
    std::tm local{};
    localtime_r(&seconds, &local);
    const char* format = datePickerMode == UIDatePickerMode::Date          ? "%Y-%m-%d"
                         : datePickerMode == UIDatePickerMode::DateAndTime ? "%Y-%m-%d %H:%M"
                                                                           : "%H:%M";
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

}  // namespace platform
