/*
 * Turns moments and day texts into month windows, numbers, keys and titles, keeping no state;
 * DateUtils does the calendar work.
 */
#include "app/records/ServiceMonth.h"

#include "app/ui/util/DateUtils.h"

#include <charconv>
#include <cstdio>

namespace records {

namespace {

constexpr std::string_view kTimestamp = "yyyyMMddHHmmss";

// "05" gives 5 and "00" gives 0, but a lone "0" is emptied and gives none, as does "5a". The range
// is not checked.
std::optional<int> readNumberPart(std::string_view part) {
    if (!part.empty() && part.front() == '0') part.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

ServiceWindow ServiceWindow::ofMonth(std::string_view moment) {
    return {DateUtils::getFirstDayOfMonth(moment, kTimestamp), DateUtils::getLastDayOfMonth(moment, kTimestamp)};
}

// Counts from the first day, which exists in each month; from 31 January one month on there would
// be no such day.
ServiceWindow ServiceWindow::moved(int months) const {
    return ofMonth(DateUtils::addTime(startDate, kTimestamp, DateUtils::CalendarUnit::month, months));
}

std::optional<int> getMonth(std::string_view date) {
    if (date.size() < 7) return std::nullopt;
    return readNumberPart(date.substr(5, 2));
}

// Reads to the end, so "2016-01-5" gives 5, but a time after the day gives none.
std::optional<int> getDay(std::string_view date) {
    if (date.size() < 9) return std::nullopt;
    return readNumberPart(date.substr(8));
}

std::string dayKey(int year, int month, int day) {
    char key[32];
    std::snprintf(key, sizeof key, "%d-%02d-%02d", year, month, day);
    return key;
}

std::string monthTitle(int year, int month) {
    char title[32];
    std::snprintf(title, sizeof title, "%d年%02d月", year, month);
    return title;
}

}  // namespace records
