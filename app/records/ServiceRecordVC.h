#pragma once
// "服务记录": the current member's service records a month at a time. The
// month's title between two arrows, the weekday row, the month calendar with
// a blue disc on each day that has records, and the list of the month's (or a
// picked day's) records ending in the row "添加新记录". A record's row, the add
// row and the bar item "添加" open the editor over the screen, which adds a
// record at a chosen time or changes a record's text.
//
// A month reply is applied only while it answers the month shown; when the
// month changes, the previous month's marks and records go at once. The
// editor stays open with its text until the server accepts the save or the
// change.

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

class ServiceRecordVC : public BaseViewController,
                        public records::ServiceRecordBLDelegate,
                        public records::CalendarViewDelegate,
                        public records::CalendarMenuViewDelegate,
                        public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // The editor and its picker lie on the window: they go with the screen.
    void viewWillDisappear(bool animated) override;

    // The month's records arrived, or their request failed.
    void getServicesModelFinished(const std::shared_ptr<ServicesModel>& services,
                                  const records::ServiceWindow& window) override;
    void getServicesModelFailed(const ReplyFailure& failure, const records::ServiceWindow& window) override;
    void saveServiceModelFinished() override;
    void updateServiceModelFinished() override;
    void requestFailed(const ReplyFailure& failure) override;

    void buttonPreMonthClickAction();
    void buttonNextMonthClickAction();
    // Moves the window by the months (0 keeps it).
    void reloadDataServicesModel(int months);

    // The calendar's questions and reports.
    int firstWeekday() override { return 1; }
    bool shouldShowWeekdaysOut() override { return shouldShowDaysOut; }
    bool shouldMarkDay(records::CalendarDayView& day) override;
    std::shared_ptr<platform::UIView> markViewForDay(records::CalendarDayView& day) override;
    void didSelectDay(records::CalendarDayView& day) override;
    void presentedDateUpdated(records::CalendarDate date) override;
    void didShowNextMonth() override;
    void didShowPreviousMonth() override;
    std::vector<std::string> weekdaySymbols() override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    // A record row's height for its text.
    static double cellHeight(const std::string& content);

    // The editor: a new record timed now (the bar item), a new record on the
    // picked day or now (the add row, no record), or a record's text.
    void showServiceEditView();
    void showServiceEditView(const std::shared_ptr<ServiceModel>& record);
    void buttonCancelClickAction();
    void buttonConfirmClickAction();
    void labelDateClickAction();
    void labelDatePickerFinishedAction();
    void labelDatePickerCancelAction();
    void hiddenDatePicker();
    // Whether the editor is on screen.
    bool isEditing() const { return serviceEditWrapper && serviceEditWrapper->superview(); }

    std::shared_ptr<records::ServiceRecordBL> serviceRecordBL;
    // The last month reply for the window shown; none while it loads.
    std::shared_ptr<ServicesModel> servicesModel;
    std::shared_ptr<HMButton> buttonPreMonth;
    std::shared_ptr<HMButton> buttonNextMonth;
    std::shared_ptr<platform::UITableView> tableService;
    ModelList<ServiceModel> dataService;
    // The month shown: startDate and endDate.
    records::ServiceWindow window;
    std::shared_ptr<records::CalendarView> calendarView;
    std::shared_ptr<records::CalendarMenuView> menuView;
    std::shared_ptr<HMLabel> monthLabel;
    bool shouldShowDaysOut = false;
    bool animationFinished = true;
    std::optional<records::CalendarDate> selectedDay;

    std::shared_ptr<ServiceModel> selectedServiceModel;
    std::shared_ptr<platform::UIView> serviceEditWrapper;
    std::shared_ptr<platform::UIView> box;
    std::shared_ptr<HMLabel> labelTitle;
    std::shared_ptr<HMLabel> labelDate;
    std::shared_ptr<platform::UITextView> textViewContent;
    std::shared_ptr<HMButton> buttonConfirm;
    std::shared_ptr<HMButton> buttonCancel;
    std::shared_ptr<platform::UIDatePicker> datePicker;
    std::shared_ptr<platform::UIToolbar> toolBar;
    std::shared_ptr<platform::UIButton> datePickerBg;

private:
    void initCalenderView();
    void initTableServiceView();
    void makeServiceEditViews();
    void initServiceEditView();
    std::shared_ptr<platform::UIView> overlayParent();
    void closeServiceEditView();
    void setDateText(const std::string& dateTime);
    void requestMonth();
    // The month changes: its records and marks go until its reply.
    void forgetMonth();
    void enableArrows();
    void changeMonthTitle(const std::string& title);

    // A save or change is on its way.
    bool editRequestPending_ = false;
    std::string sentContent_;
};
