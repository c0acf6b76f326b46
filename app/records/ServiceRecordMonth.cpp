/*
 * Keeps the month window, the last reply and the picked day, and passes what follows from them to
 * the calendar and the list. showMonthOf sets the window and the parts, so it comes before request
 * and firstDay. A reply replaces the stored model and shows the whole month, after which selectDay
 * narrows the list from that model without a new request.
 */
#include "app/records/ServiceRecordMonth.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/records/ServiceCalendar.h"
#include "app/records/ServiceRecordBL.h"
#include "app/records/ServiceRecordList.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"

using platform::Log;

void ServiceRecordMonth::showMonthOf(const std::string& moment, Parts parts) {
    parts_ = std::move(parts);
    window_ = records::ServiceWindow::ofMonth(moment);
}

records::CalendarDate ServiceRecordMonth::firstDay() const {
    const std::string& start = window_.startDate;
    // Cuts the date by position: "20240301000000" gives year 2024 and month 3.
    return {std::stoi(start.substr(0, 4)), std::stoi(start.substr(4, 2)), 1};
}

void ServiceRecordMonth::request() {
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    auto userId = UserInfo::sharedInstance().userId();
    if (!patientId || !userId) return;
    parts_.serviceRecordBL->getServicesModel(*patientId, *userId, window_.startDate, window_.endDate);
}

// Moves only the window; the records shown stay until request is called and its reply arrives.
void ServiceRecordMonth::reloadDataServicesModel(int months) { window_ = window_.moved(months); }

void ServiceRecordMonth::getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) {
    // The list goes back to the whole month below, so a day picked earlier no longer applies.
    selectedDay_.reset();
    servicesModel_ = services;
    if (auto calendar = parts_.calendar.lock()) calendar->refresh();
    showRecords(recordsOfMonth());
    // The arrows are enabled with a delay. The weak pointer lets the calendar go away before then.
    platform::MainLoop::shared().postAfter(1, [weakCalendar = parts_.calendar] {
        if (auto later = weakCalendar.lock()) later->enableArrows();
    });
}

void ServiceRecordMonth::selectDay(const std::optional<records::CalendarDate>& day) {
    selectedDay_ = day;
    if (!day) {
        showRecords({});
        return;
    }
    const std::string key = records::dayKey(day->year, day->month, day->day);
    Log::info(key);
    showRecords(recordsOn(key));
}

bool ServiceRecordMonth::hasRecordsOn(const records::CalendarDate& day) const {
    if (!servicesModel_) return false;
    // The year is not compared: the reply holds one month.
    for (const std::string& entry : servicesModel_->dateList) {
        if (records::getDay(entry) == day.day && records::getMonth(entry) == day.month) return true;
    }
    return false;
}

// No reply yet, a reply without a dictionary and a day without records all give an empty list.
ModelList<ServiceModel> ServiceRecordMonth::recordsOn(const std::string& dayKey) const {
    if (!servicesModel_ || !servicesModel_->servicesDict) return {};
    auto records = servicesModel_->servicesDict->find(dayKey);
    if (records == servicesModel_->servicesDict->end()) return {};
    return records->second;
}

ModelList<ServiceModel> ServiceRecordMonth::recordsOfMonth() const {
    ModelList<ServiceModel> rows;
    // The rows follow the order of dateList, day by day. Its entries serve as dictionary keys, so
    // a date without a matching key adds no rows.
    for (const std::string& day : servicesModel_->dateList) {
        if (!servicesModel_->servicesDict) break;
        const ModelList<ServiceModel> onDay = recordsOn(day);
        rows.insert(rows.end(), onDay.begin(), onDay.end());
    }
    return rows;
}

void ServiceRecordMonth::showRecords(ModelList<ServiceModel> rows) const {
    if (auto list = parts_.list.lock()) list->show(std::move(rows));
}
