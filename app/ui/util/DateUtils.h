#pragma once
// Dates and times as the REST server exchanges them ("yyyyMMddHHmmss",
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss"), read and written in the process's
// time zone.
//
// Patterns: "yyyy" year, "yy" two-digit year, "MM" month, "dd" day, "HH"
// 24-hour hour, "mm" minute, "ss" second; every field is written with two
// digits (four for "yyyy") and every other character stands for itself.
// A text that does not match its pattern gives an empty text (or no date).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class DateUtils {
public:
    DateUtils() = delete;

    using Date = std::chrono::system_clock::time_point;

    // Calendar units, with the platform calendar's flag values.
    enum class CalendarUnit : unsigned { year = 4, month = 8, day = 16 };

    // The current time as "yyyyMMddHHmmss", or in the given pattern.
    static std::string getCurrentTime();
    static std::string getCurrentTime(std::string_view format);

    // Completed years from a "yyyy-MM-dd" birthday to today; none for an
    // empty or unreadable text.
    static std::optional<int> getAge(std::string_view birthday);

    // "yyyy-MM-dd" to "yyyyMMdd".
    static std::string toCompactDate(std::string_view date);
    // "yyyy-MM-dd HH:mm:ss" to TextConstants::dateTimeFormatChinese().
    static std::string toChineseDateTime(std::string_view dateTime);

    // The first day of the date's month at 00:00:00, in the same pattern.
    static std::string getFirstDayOfMonth(std::string_view date, std::string_view format);
    // The first eight characters of the month's last day in the pattern,
    // followed by "235959": with "yyyyMMddHHmmss", the last day at 23:59:59.
    static std::string getLastDayOfMonth(std::string_view date, std::string_view format);

    static std::string stringFromDate(Date date, std::string_view format);
    static std::optional<Date> dateFromString(std::string_view text, std::string_view format);
    static std::string convertFormat(std::string_view text, std::string_view from, std::string_view to);

    // The date moved by `value` units (negative moves back), in the same
    // pattern. Moving by months or years onto a day the target month lacks
    // gives that month's last day.
    static std::string addTime(std::string_view date, std::string_view format, CalendarUnit unit, int value);
};
