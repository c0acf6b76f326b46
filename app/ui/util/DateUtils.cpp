#include "app/ui/util/DateUtils.h"

#include "app/ui/TextConstants.h"
#include "app/ui/util/StringUtils.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr std::string_view kTimestamp = "yyyyMMddHHmmss";
constexpr std::string_view kDay = "yyyy-MM-dd";
constexpr std::string_view kDayAndTime = "yyyy-MM-dd HH:mm:ss";

// The pattern as a strftime/strptime format.
std::string toTimeFormat(std::string_view pattern) {
    std::string format;
    for (std::size_t at = 0; at < pattern.size();) {
        const char letter = pattern[at];
        std::size_t run = 1;
        while (at + run < pattern.size() && pattern[at + run] == letter) {
            ++run;
        }
        switch (letter) {
            case 'y': format += run == 2 ? "%y" : "%Y"; break;
            case 'M': format += "%m"; break;
            case 'd': format += "%d"; break;
            case 'H': format += "%H"; break;
            case 'm': format += "%M"; break;
            case 's': format += "%S"; break;
            case '%':
                for (std::size_t i = 0; i < run; ++i) format += "%%";
                break;
            default: format += pattern.substr(at, run); break;
        }
        at += run;
    }
    return format;
}

int daysInMonth(int tmYear, int tmMonth) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = tmYear + 1900;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return tmMonth == 1 && leap ? 29 : kDays[tmMonth];
}

// Local time fields of a text in a pattern. Fields the pattern lacks default
// to 1 January 2000, 00:00:00; a day the month does not have is refused.
std::optional<std::tm> parse(std::string_view text, std::string_view pattern) {
    std::tm fields{};
    fields.tm_year = 100;
    fields.tm_mday = 1;
    const std::string input(text);
    const char* end = strptime(input.c_str(), toTimeFormat(pattern).c_str(), &fields);
    if (end == nullptr || *end != '\0' || fields.tm_mday > daysInMonth(fields.tm_year, fields.tm_mon)) {
        return std::nullopt;
    }
    return fields;
}

// Normalises the fields (a day beyond the month moves into the next one) and
// gives the moment they denote in the process's time zone.
std::time_t toTime(std::tm fields) {
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::tm localFields(std::time_t time) {
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields;
}

std::string format(std::time_t time, std::string_view pattern) {
    const std::tm fields = localFields(time);
    std::string written(pattern.size() * 4 + 32, '\0');
    written.resize(std::strftime(written.data(), written.size(), toTimeFormat(pattern).c_str(), &fields));
    return written;
}

// Moves the fields by whole months, keeping the day within the target month.
void addMonths(std::tm& fields, int months) {
    const int total = fields.tm_mon + months;
    const int years = total >= 0 ? total / 12 : (total - 11) / 12;
    fields.tm_year += years;
    fields.tm_mon = total - years * 12;
    fields.tm_mday = std::min(fields.tm_mday, daysInMonth(fields.tm_year, fields.tm_mon));
}

}  // namespace

std::string DateUtils::getCurrentTime() {
    return getCurrentTime(kTimestamp);
}

std::string DateUtils::getCurrentTime(std::string_view pattern) {
    return format(std::time(nullptr), pattern);
}

std::optional<int> DateUtils::getAge(std::string_view birthday) {
    if (birthday.empty()) {
        platform::Log::info("birthday.isEmpty");
        return std::nullopt;
    }
    const auto born = parse(birthday, kDay);
    if (!born) {
        return std::nullopt;
    }
    const std::tm today = localFields(std::time(nullptr));
    const bool birthdayReached =
        today.tm_mon > born->tm_mon || (today.tm_mon == born->tm_mon && today.tm_mday >= born->tm_mday);
    return today.tm_year - born->tm_year - (birthdayReached ? 0 : 1);
}

std::string DateUtils::toCompactDate(std::string_view date) {
    return convertFormat(date, kDay, "yyyyMMdd");
}

std::string DateUtils::toChineseDateTime(std::string_view dateTime) {
    return convertFormat(dateTime, kDayAndTime, TextConstants::dateTimeFormatChinese());
}

std::string DateUtils::getFirstDayOfMonth(std::string_view date, std::string_view pattern) {
    auto fields = parse(date, pattern);
    if (!fields) {
        return "";
    }
    fields->tm_mday = 1;
    fields->tm_hour = fields->tm_min = fields->tm_sec = 0;
    return format(toTime(*fields), pattern);
}

std::string DateUtils::getLastDayOfMonth(std::string_view date, std::string_view pattern) {
    auto fields = parse(date, pattern);
    if (!fields) {
        return "";
    }
    fields->tm_mday = daysInMonth(fields->tm_year, fields->tm_mon);
    fields->tm_hour = fields->tm_min = fields->tm_sec = 0;
    return String::substringTo(format(toTime(*fields), pattern), 8) + "235959";
}

std::string DateUtils::stringFromDate(Date date, std::string_view pattern) {
    return format(std::chrono::system_clock::to_time_t(date), pattern);
}

std::optional<DateUtils::Date> DateUtils::dateFromString(std::string_view text, std::string_view pattern) {
    const auto fields = parse(text, pattern);
    if (!fields) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(toTime(*fields));
}

std::string DateUtils::convertFormat(std::string_view text, std::string_view from, std::string_view to) {
    const auto fields = parse(text, from);
    return fields ? format(toTime(*fields), to) : std::string();
}

std::string DateUtils::addTime(std::string_view date, std::string_view pattern, CalendarUnit unit, int value) {
    auto fields = parse(date, pattern);
    if (!fields) {
        return "";
    }
    switch (unit) {
        case CalendarUnit::year: addMonths(*fields, 12 * value); break;
        case CalendarUnit::month: addMonths(*fields, value); break;
        case CalendarUnit::day: fields->tm_mday += value; break;
    }
    return format(toTime(*fields), pattern);
}
