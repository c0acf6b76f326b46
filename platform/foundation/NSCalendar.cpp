/*
 * Converts between points in time and local calendar fields. The arithmetic methods break a date
 * down with components(), change a field and rebuild it with normalised(), which lets mktime carry
 * over what is out of range. Fields hold whole seconds, so the methods that keep the time of day
 * add fraction() back.
 */
#include "platform/foundation/NSCalendar.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace platform {

namespace {
std::tm localFields(NSDate date) {
    // Rounds down rather than towards zero, so -0.5 falls in second -1, before 1970, and not in
    // second 0.
    auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm fields{};
    ::localtime_r(&seconds, &fields);
    return fields;
}

// Local date and time to a date without range checks: out-of-range fields
// carry over (day 32 is the next month's first), as mktime does.
NSDate normalised(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Lets mktime find out whether summer time applies on that day; a fixed 0 would shift summer
    // times by an hour.
    fields.tm_isdst = -1;
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(std::mktime(&fields)));
}

double fraction(NSDate date) {
    double seconds = date.timeIntervalSince1970();
    return seconds - std::floor(seconds);
}
}  // namespace

NSDateComponents NSCalendar::components(NSDate date) {
    std::tm fields = localFields(date);
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,    fields.tm_hour,
            fields.tm_min,         fields.tm_sec,     fields.tm_wday + 1};
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& c) {
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 ||
        c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59) {
        return std::nullopt;
    }
    return normalised(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

bool NSCalendar::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int NSCalendar::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

NSDate NSCalendar::startOfDay(NSDate date) {
    auto c = components(date);
    return normalised(c.year, c.month, c.day, 0, 0, 0);
}

bool NSCalendar::isSameDay(NSDate a, NSDate b) {
    auto x = components(a);
    auto y = components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

NSDate NSCalendar::dateByAddingDays(NSDate date, int days) {
    auto c = components(date);
    // The day may leave the month: 30 January + 5 is day 35, which becomes 4 February.
    return normalised(c.year, c.month, c.day + days, c.hour, c.minute, c.second)
        .dateByAddingTimeInterval(fraction(date));
}

NSDate NSCalendar::dateByAddingMonths(NSDate date, int months) {
    auto c = components(date);
    int index = c.year * 12 + (c.month - 1) + months;
    // The index counts months from year 0, and the division rounds down for negative ones too. For
    // 31 January 2024 + 1 the index is 24289, which gives year 2024, month 2 and day min(31, 29) =
    // 29.
    int year = index >= 0 ? index / 12 : (index - 11) / 12;
    int month = index - year * 12 + 1;
    int day = std::min(c.day, daysInMonth(year, month));
    return normalised(year, month, day, c.hour, c.minute, c.second).dateByAddingTimeInterval(fraction(date));
}

NSDate NSCalendar::firstDayOfMonth(NSDate date) {
    auto c = components(date);
    return normalised(c.year, c.month, 1, 0, 0, 0);
}

NSDate NSCalendar::lastDayOfMonth(NSDate date) {
    auto c = components(date);
    return normalised(c.year, c.month, daysInMonth(c.year, c.month), 0, 0, 0);
}

int NSCalendar::ageInYears(NSDate birth, NSDate on) {
    auto b = components(birth);
    auto o = components(on);
    int age = o.year - b.year;
    // The year difference is one too many while the birthday is still to come in that year.
    if (o.month < b.month || (o.month == b.month && o.day < b.day)) --age;
    return age > 0 ? age : 0;
}

}  // namespace platform
