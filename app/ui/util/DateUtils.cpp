/*
 * Converts between date texts, calendar dates and clock time points. Most text operations take the
 * same path: parse reads the text by a pattern, NSCalendar moves the date where needed, and format
 * writes it out again. A failed parse ends that path early with an empty text or no value, so
 * callers have to check for that result. Nothing is kept between calls; each one makes its own
 * formatter.
 */
#include "app/ui/util/DateUtils.h"

#include "app/ui/util/StringUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"

#include <cmath>

using platform::NSCalendar;
using platform::NSDate;
using platform::NSDateFormatter;

namespace {

constexpr std::string_view kTimestamp = "yyyyMMddHHmmss";
constexpr std::string_view kDay = "yyyy-MM-dd";
constexpr std::string_view kDayAndTime = "yyyy-MM-dd HH:mm:ss";

std::optional<NSDate> parse(std::string_view text, std::string_view pattern) {
    return NSDateFormatter(std::string(pattern)).dateFromString(text);
}

std::string format(NSDate date, std::string_view pattern) {
    return NSDateFormatter(std::string(pattern)).stringFromDate(date);
}

// Fractions of a second are dropped towards the past, also before 1970: half a second before the
// epoch becomes -1, not 0.
NSDate toNSDate(DateUtils::Date date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch());
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds.count()));
}

DateUtils::Date fromNSDate(NSDate date) {
    // Floor comes before the integer cast because the cast alone cuts towards zero: -0.5 would
    // become 0 instead of -1, a second later than toNSDate rounds the same moment.
    const auto seconds = std::chrono::seconds(static_cast<std::int64_t>(std::floor(date.timeIntervalSince1970())));
    return DateUtils::Date(std::chrono::duration_cast<DateUtils::Date::duration>(seconds));
}

}  // namespace

std::string DateUtils::getCurrentTime() { return getCurrentTime(kTimestamp); }

std::string DateUtils::getCurrentTime(std::string_view pattern) { return format(NSDate::date(), pattern); }

// Both an empty and an unreadable birthday give no age, but only the empty one is logged.
std::optional<int> DateUtils::getAge(std::string_view birthday) {
    if (birthday.empty()) {
        platform::Log::info("birthday.isEmpty");
        return std::nullopt;
    }
    const auto born = parse(birthday, kDay);
    if (!born) {
        return std::nullopt;
    }
    return NSCalendar::ageInYears(*born, NSDate::date());
}

std::string DateUtils::toCompactDate(std::string_view date) { return convertFormat(date, kDay, "yyyyMMdd"); }

std::string DateUtils::toChineseDateTime(std::string_view dateTime) {
    return convertFormat(dateTime, kDayAndTime, TextConstants::dateTimeFormatChinese());
}

std::string DateUtils::getFirstDayOfMonth(std::string_view date, std::string_view pattern) {
    const auto parsed = parse(date, pattern);
    return parsed ? format(NSCalendar::firstDayOfMonth(*parsed), pattern) : std::string();
}

// The pattern has to begin with "yyyyMMdd", since the result keeps eight characters of the
// formatted day. With "yyyyMMddHHmmss", "20240215103000" moves to 29 February, is cut to
// "20240229" and becomes "20240229235959".
std::string DateUtils::getLastDayOfMonth(std::string_view date, std::string_view pattern) {
    const auto parsed = parse(date, pattern);
    if (!parsed) {
        return "";
    }
    return String::substringTo(format(NSCalendar::lastDayOfMonth(*parsed), pattern), 8) + "235959";
}

std::string DateUtils::stringFromDate(Date date, std::string_view pattern) { return format(toNSDate(date), pattern); }

std::optional<DateUtils::Date> DateUtils::dateFromString(std::string_view text, std::string_view pattern) {
    const auto parsed = parse(text, pattern);
    if (!parsed) {
        return std::nullopt;
    }
    return fromNSDate(*parsed);
}

// The text must match `from` in full before anything is written: "2024-03-05" read as "yyyy-MM-dd"
// and written as "yyyyMMdd" gives "20240305".
std::string DateUtils::convertFormat(std::string_view text, std::string_view from, std::string_view to) {
    const auto parsed = parse(text, from);
    return parsed ? format(*parsed, to) : std::string();
}

std::string DateUtils::addTime(std::string_view date, std::string_view pattern, CalendarUnit unit, int value) {
    const auto parsed = parse(date, pattern);
    if (!parsed) {
        return "";
    }
    switch (unit) {
    // A year is moved as twelve months, so it follows the same month-end rule: 29 February 2024
    // plus one year gives 28 February 2025.
    case CalendarUnit::year: return format(NSCalendar::dateByAddingMonths(*parsed, 12 * value), pattern);
    case CalendarUnit::month: return format(NSCalendar::dateByAddingMonths(*parsed, value), pattern);
    case CalendarUnit::day: return format(NSCalendar::dateByAddingDays(*parsed, value), pattern);
    }
    // Another unit leaves the date as it is.
    return format(*parsed, pattern);
}
