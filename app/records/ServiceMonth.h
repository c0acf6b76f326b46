#pragma once
// The month arithmetic of the service records: the window of a month as the
// server takes it, the month and day read from a day of the reply's
// "dateList", the key of a day and the title of a month.

#include <optional>
#include <string>
#include <string_view>

namespace records {

// The first and the last second of a calendar month, "yyyyMMddHHmmss".
struct ServiceWindow {
    std::string startDate;
    std::string endDate;

    // The month of the moment ("yyyyMMddHHmmss").
    static ServiceWindow ofMonth(std::string_view moment);
    // The month the given number of months away (negative: back).
    ServiceWindow moved(int months) const;

    bool operator==(const ServiceWindow&) const = default;
};

// The month of a "yyyy-MM-dd" entry: its 6th and 7th characters, one leading
// "0" dropped; none when they are not a decimal number.
std::optional<int> getMonth(std::string_view date);
// The day of the entry: its characters from the 9th on, one leading "0"
// dropped; none when they are not a decimal number.
std::optional<int> getDay(std::string_view date);

// "yyyy-MM-dd" of the day (2016-01-05).
std::string dayKey(int year, int month, int day);
// The month's title, 2016年01月.
std::string monthTitle(int year, int month);

}  // namespace records
