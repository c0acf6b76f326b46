#pragma once
// The Gregorian calendar in the process's time zone (TZ): broken-down dates
// and the calendar arithmetic the screens need.

#include "platform/foundation/NSDate.h"

#include <optional>

namespace platform {

struct NSDateComponents {
    int year = 2000;
    int month = 1;  // 1...12
    int day = 1;    // 1...31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 = Sunday ... 7 = Saturday; ignored by dateFromComponents
    friend bool operator==(const NSDateComponents&, const NSDateComponents&) = default;
};

class NSCalendar {
public:
    // Local date and time of the date (its whole second).
    static NSDateComponents components(NSDate date);
    // The date of the local date and time; nothing when a field is out of
    // range (month 13, 30 February, hour 24, ...).
    static std::optional<NSDate> dateFromComponents(const NSDateComponents& components);

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    // Local midnight at the start of the date's day.
    static NSDate startOfDay(NSDate date);
    static bool isSameDay(NSDate a, NSDate b);
    // Same local time of day, the given number of days later (or earlier).
    static NSDate dateByAddingDays(NSDate date, int days);
    // Same local time and day, months later; a day the target month lacks
    // becomes its last day (31 January + 1 month = 28 or 29 February).
    static NSDate dateByAddingMonths(NSDate date, int months);
    // Local midnight at the start of the first and of the last day of the month.
    static NSDate firstDayOfMonth(NSDate date);
    static NSDate lastDayOfMonth(NSDate date);
    // Completed years from the birth date to the given date, by local calendar
    // days. Someone born on 29 February turns a year older on 1 March in
    // years without that day. Negative spans give 0.
    static int ageInYears(NSDate birth, NSDate on);
};

}  // namespace platform
