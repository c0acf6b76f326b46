#pragma once
// "服务记录": the current member's service records a month at a time. The
// screen puts together the parts that do the work, each owning its state:
//   ServiceCalendar      the month's title, the arrows, the weekday row and
//                        the month calendar with a blue disc on each day
//                        that has records
//   ServiceRecordMonth   the month shown, its request and its reply, the
//                        picked day
//   ServiceRecordList    the month's (or a picked day's) records, ending in
//                        the row "添加新记录"
//   ServiceRecordEditor  the card that adds a record at a chosen time or
//                        changes a record's text, and its save
//   ServiceDatePicker    the editor's date-and-time picker
// A record's row, the add row and the bar item "添加" open the editor over
// the screen. The screen is the delegate of the requests and hands each
// reply to its part. Everything runs on the main thread.

#include "app/records/CalendarView.h"
#include "app/records/ServiceRecordBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIToolbar.h"

#include <memory>
#include <optional>
#include <string>

class ServiceCalendar;
class ServiceRecordEditor;
class ServiceRecordList;
class ServiceRecordMonth;

class ServiceRecordVC : public BaseViewController, public records::ServiceRecordBLDelegate {
    // The parts (made with the screen, their views as the view loads).
    const std::shared_ptr<ServiceRecordMonth> month_;
    const std::shared_ptr<ServiceCalendar> calendar_;
    const std::shared_ptr<ServiceRecordEditor> editor_;
    const std::shared_ptr<ServiceRecordList> list_;

public:
    ServiceRecordVC();
    ~ServiceRecordVC() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // A month's records arrived.
    void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) override;
    void saveServiceModelFinished() override;
    void updateServiceModelFinished() override;

    // The list's rows, as the table asks for them.
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath);
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath);
    // A record row's height for its text.
    static double cellHeight(const std::string& content);
    // Whether the editor is on screen.
    bool isEditing() const;

    std::shared_ptr<records::ServiceRecordBL> serviceRecordBL;

    // The parts' state, under the names the screen's callers know.
    // The month shown: its first and its last second, "yyyyMMddHHmmss".
    const std::string& startDate;
    const std::string& endDate;
    // The last month reply; none before the first.
    const std::shared_ptr<ServicesModel>& servicesModel;
    const std::optional<records::CalendarDate>& selectedDay;
    const std::shared_ptr<HMLabel>& monthLabel;
    const std::shared_ptr<records::CalendarMenuView>& menuView;
    const std::shared_ptr<records::CalendarView>& calendarView;
    const bool& animationFinished;
    const std::shared_ptr<HMButton>& buttonPreMonth;
    const std::shared_ptr<HMButton>& buttonNextMonth;
    const std::shared_ptr<platform::UITableView>& tableService;
    const ModelList<ServiceModel>& dataService;
    const std::shared_ptr<ServiceModel>& selectedServiceModel;
    const std::shared_ptr<HMLabel>& labelTitle;
    const std::shared_ptr<HMLabel>& labelDate;
    const std::shared_ptr<platform::UITextView>& textViewContent;
    const std::shared_ptr<HMButton>& buttonCancel;
    const std::shared_ptr<HMButton>& buttonConfirm;
    const std::shared_ptr<platform::UIDatePicker>& datePicker;
    const std::shared_ptr<platform::UIToolbar>& toolBar;

private:
    // The title, the hidden tab bar, the white background, the calendar and the list.
    void initView();
};
