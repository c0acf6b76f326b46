#pragma once
// The month the service record screen shows: its window (startDate and
// endDate), the server's last month reply and the picked day. It asks for
// the window's records and gives the list its rows and the calendar its
// marks. Every reply is applied as it arrives, also a late one for a month
// no longer shown; a failed request changes nothing, so the previous
// month's records stay until the next reply. Main thread.

#include "app/core/models/MemberModels.h"
#include "app/records/CalendarView.h"
#include "app/records/ServiceMonth.h"

#include <memory>
#include <optional>
#include <string>

class ServiceCalendar;
class ServiceRecordList;
namespace records {
class ServiceRecordBL;
}  // namespace records

class ServiceRecordMonth {
public:
    // What the month asks with and shows in.
    struct Parts {
        std::shared_ptr<records::ServiceRecordBL> serviceRecordBL;
        std::weak_ptr<ServiceCalendar> calendar;
        std::weak_ptr<ServiceRecordList> list;
    };
    // The month of the moment ("yyyyMMddHHmmss") is the one shown.
    void showMonthOf(const std::string& moment, Parts parts);
    // Asks for the records of the window, for the current patient and the
    // signed-in staff member; without either nothing is asked.
    void request();
    // Moves the window by the months (0 recomputes the same window).
    void reloadDataServicesModel(int months);
    void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services);
    // The list shows the day's records (none without a day).
    void selectDay(const std::optional<records::CalendarDate>& day);
    bool hasRecordsOn(const records::CalendarDate& day) const;

    const records::ServiceWindow& window() const { return window_; }
    // The last month reply; none before the first.
    const std::shared_ptr<ServicesModel>& servicesModel() const { return servicesModel_; }
    const std::optional<records::CalendarDate>& selectedDay() const { return selectedDay_; }

    // The first day of the month shown.
    records::CalendarDate firstDay() const;

private:
    ModelList<ServiceModel> recordsOn(const std::string& dayKey) const;
    ModelList<ServiceModel> recordsOfMonth() const;
    void showRecords(ModelList<ServiceModel> rows) const;

    Parts parts_;
    records::ServiceWindow window_;
    std::shared_ptr<ServicesModel> servicesModel_;
    std::optional<records::CalendarDate> selectedDay_;
};
