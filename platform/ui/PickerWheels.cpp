/*
 * Presents a row picker and a date picker as numbered wheels, each method working on whichever of
 * the two pointers is set. For a date picker the mode gives a list of parts and the wheel number
 * indexes it; titles and turns both go through turned(), so a row shows what turning to it would
 * give. The selection stays in the picker, which is held by plain pointer and must outlive this
 * object.
 */
#include "platform/ui/PickerWheels.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {

namespace {

enum class Part { Year, Month, Day, DayOfYear, Hour, Minute };

// The order of the parts is the order of the wheels from left to right.
std::vector<Part> partsOf(UIDatePickerMode mode) {
    switch (mode) {
    case UIDatePickerMode::Date: return {Part::Year, Part::Month, Part::Day};
    case UIDatePickerMode::DateAndTime: return {Part::DayOfYear, Part::Hour, Part::Minute};
    case UIDatePickerMode::Time:
    case UIDatePickerMode::CountDownTimer: return {Part::Hour, Part::Minute};
    }
    return {};
}

std::tm localOf(UIDatePicker::Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// Takes year and month as std::tm counts them, from 1900 and from 0. Day 0 of the next month is
// normalised by mktime to the last day of this one: month 1 asks for day 0 of March and yields 28
// or 29. Noon keeps clear of clock changes around midnight.
int daysInMonth(int year, int month) {
    std::tm probe{};
    probe.tm_year = year;
    probe.tm_mon = month + 1;
    probe.tm_mday = 0;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    std::mktime(&probe);
    return probe.tm_mday;
}

// The added count lifts a negative remainder: wrap(-1, 12) is (-1 + 12) % 12 = 11. The count must
// be above zero.
int wrap(int value, int count) { return ((value % count) + count) % count; }

std::tm turned(std::tm local, Part part, int steps) {
    switch (part) {
    case Part::Year: local.tm_year += steps; break;
    case Part::Month: local.tm_mon = wrap(local.tm_mon + steps, 12); break;
    case Part::Day: {
        const int days = daysInMonth(local.tm_year, local.tm_mon);
        // Days start at 1, so the wrap works on the day less one: the 31st plus 1 in a 31-day
        // month gives wrap(31, 31) + 1 = 1.
        local.tm_mday = wrap(local.tm_mday - 1 + steps, days) + 1;
        break;
    }
    // May leave the month; mktime below carries 32 January on to 1 February.
    case Part::DayOfYear: local.tm_mday += steps; break;
    case Part::Hour: local.tm_hour = wrap(local.tm_hour + steps, 24); break;
    case Part::Minute: local.tm_min = wrap(local.tm_min + steps, 60); break;
    }
    // A 31st moved into a shorter month keeps to its last day.
    if (part == Part::Year || part == Part::Month) {
        // Without the cut mktime would carry the surplus on, and 29 February turned to a common
        // year would become 1 March.
        local.tm_mday = std::min(local.tm_mday, daysInMonth(local.tm_year, local.tm_mon));
    }
    // -1 lets mktime decide whether daylight saving applies on the new date. The call also refills
    // tm_wday, which titleOf uses for the weekday.
    local.tm_isdst = -1;
    std::mktime(&local);
    return local;
}

std::string titleOf(const std::tm& local, Part part) {
    static const char* const weekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    char text[48];
    switch (part) {
    case Part::Year: std::snprintf(text, sizeof text, "%d年", local.tm_year + 1900); break;
    case Part::Month: std::snprintf(text, sizeof text, "%d月", local.tm_mon + 1); break;
    case Part::Day: std::snprintf(text, sizeof text, "%d日", local.tm_mday); break;
    case Part::DayOfYear:
        std::snprintf(text, sizeof text, "%d月%d日 %s", local.tm_mon + 1, local.tm_mday, weekdays[local.tm_wday]);
        break;
    case Part::Hour: std::snprintf(text, sizeof text, "%02d", local.tm_hour); break;
    case Part::Minute: std::snprintf(text, sizeof text, "%02d", local.tm_min); break;
    }
    return text;
}

}  // namespace

PickerWheels::PickerWheels(UIPickerView& picker) : picker_(&picker) {}
PickerWheels::PickerWheels(UIDatePicker& picker) : datePicker_(&picker) {}

int PickerWheels::count() const {
    if (picker_) return picker_->numberOfComponents();
    return static_cast<int>(partsOf(datePicker_->datePickerMode).size());
}

double PickerWheels::rowHeight(int wheel) const {
    if (picker_) {
        auto delegate = picker_->delegate();
        const double height =
            delegate ? delegate->rowHeightForComponent(*picker_, wheel) : 44;
        // A delegate's zero or negative height falls back too, as callers divide by the result.
        return height > 0 ? height : 44;
    }
    return 36;
}

// At width 320, date-and-time mode has shares 2, 1, 1 and a unit of 80, so its wheels start at 0,
// 160 and 240. At least one share is kept, so the total is never zero.
CGRect PickerWheels::wheelFrame(int wheel) const {
    const CGSize size = picker_ ? picker_->bounds().size : datePicker_->bounds().size;
    // Shares of the width: the day with its weekday takes two, as it shows
    // the most; every other wheel one.
    std::vector<int> shares(static_cast<std::size_t>(std::max(1, count())), 1);
    if (datePicker_) {
        const auto parts = partsOf(datePicker_->datePickerMode);
        for (std::size_t i = 0; i < parts.size(); ++i) shares[i] = parts[i] == Part::DayOfYear ? 2 : 1;
    }
    int before = 0, total = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (static_cast<int>(i) < wheel) before += shares[i];
        total += shares[i];
    }
    const double unit = size.width / total;
    const int share =
        wheel >= 0 && wheel < static_cast<int>(shares.size()) ? shares[static_cast<std::size_t>(wheel)] : 1;
    return CGRectMake(unit * before, 0, unit * share, size.height);
}

int PickerWheels::wheelAt(double x) const {
    for (int wheel = 0; wheel < count(); ++wheel) {
        const CGRect frame = wheelFrame(wheel);
        // A shared border belongs to the wheel on its right.
        if (x >= frame.minX() && x < frame.maxX()) return wheel;
    }
    return -1;
}

std::string PickerWheels::title(int wheel, int steps) const {
    if (picker_) {
        const int row = picker_->selectedRowInComponent(wheel) + steps;
        // A row picker's wheel ends at its first and last row; a date wheel has a title for steps
        // in either direction.
        if (row < 0 || row >= picker_->numberOfRowsInComponent(wheel)) return "";
        return picker_->titleForRow(row, wheel);
    }
    const auto parts = partsOf(datePicker_->datePickerMode);
    if (wheel < 0 || wheel >= static_cast<int>(parts.size())) return "";
    return titleOf(turned(localOf(datePicker_->date()), parts[static_cast<std::size_t>(wheel)], steps),
                   parts[static_cast<std::size_t>(wheel)]);
}

void PickerWheels::turn(int wheel, int steps) const {
    if (picker_) {
        const int rows = picker_->numberOfRowsInComponent(wheel);
        // std::clamp needs a lower bound no greater than the upper, which an empty component would
        // not give.
        if (rows <= 0) return;
        const int row = std::clamp(picker_->selectedRowInComponent(wheel) + steps, 0, rows - 1);
        picker_->selectRow(row, wheel);
        return;
    }
    datePicker_->setDate(turnedDate(*datePicker_, wheel, steps));
}

UIDatePicker::Date turnedDate(const UIDatePicker& picker, int wheel, int steps) {
    const auto parts = partsOf(picker.datePickerMode);
    // A wheel the mode does not have leaves the date as it is.
    if (wheel < 0 || wheel >= static_cast<int>(parts.size())) return picker.date();
    std::tm local = turned(localOf(picker.date()), parts[static_cast<std::size_t>(wheel)], steps);
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace platform
