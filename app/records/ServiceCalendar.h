#pragma once
// The top of the service record screen: the month's title between two
// arrows, the weekday row and the month calendar with a blue disc on each day
// that has records. The arrows and a swipe of the calendar move the month;
// a tapped day picks that day's records. It owns those views and the
// title's animation, and asks the month which days are marked. A month
// presented while the title moves changes nothing: the title keeps the
// month it moves to, so that two title animations never overlap. Main
// thread.

#include "app/records/CalendarView.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"

#include <memory>
#include <string>
#include <vector>

class ServiceRecordMonth;

class ServiceCalendar : public records::CalendarViewDelegate,
                        public records::CalendarMenuViewDelegate,
                        public std::enable_shared_from_this<ServiceCalendar> {
public:
    // Builds the views at the top of the screen's view, presenting the month.
    void initCalenderView(const std::shared_ptr<platform::UIView>& root, records::CalendarDate month,
                          std::weak_ptr<ServiceRecordMonth> serviceMonth);
    // The screen laid out its views.
    void commitUpdate();
    // The marks follow the month's records.
    void refresh();
    void enableArrows();

    void buttonPreMonthClickAction();
    void buttonNextMonthClickAction();

    int firstWeekday() override { return 1; }
    bool shouldShowWeekdaysOut() override { return shouldShowDaysOut_; }
    bool calendarShouldMarkDay(records::CalendarDayView& day) override;
    std::shared_ptr<platform::UIView> calendarMarkViewForDay(records::CalendarDayView& day) override;
    void calendarDidSelectDay(records::CalendarDayView& day) override;
    void calendarPresentedDateUpdated(records::CalendarDate date) override;
    void calendarDidShowNextMonth() override;
    void calendarDidShowPreviousMonth() override;
    std::vector<std::string> weekdaySymbols() override;

    const std::shared_ptr<records::CalendarView>& calendarView() const { return calendarView_; }
    const std::shared_ptr<HMButton>& buttonPreMonth() const { return buttonPreMonth_; }
    const std::shared_ptr<HMButton>& buttonNextMonth() const { return buttonNextMonth_; }
    const std::shared_ptr<HMLabel>& monthLabel() const { return monthLabel_; }
    const std::shared_ptr<records::CalendarMenuView>& menuView() const { return menuView_; }
    // False while the month's title moves.
    const bool& animationFinished() const { return animationFinished_; }

private:
    void makeMonthTitle(records::CalendarDate month);
    std::shared_ptr<HMButton> makeArrow(const char* imageName, void (ServiceCalendar::*action)());
    void makeCalendar(records::CalendarDate month);
    // An arrow: the arrows wait for the next month reply.
    void arrowMoves(int months);
    // An arrow or a swipe: the window moves by the months and its records
    // are asked for.
    void moveMonth(int months);
    void changeMonthTitle(const std::string& title);
    void titleChanged(const std::shared_ptr<platform::UILabel>& label);

    std::weak_ptr<platform::UIView> root_;
    std::weak_ptr<ServiceRecordMonth> month_;
    std::shared_ptr<HMLabel> monthLabel_;
    std::shared_ptr<HMButton> buttonPreMonth_;
    std::shared_ptr<HMButton> buttonNextMonth_;
    std::shared_ptr<records::CalendarMenuView> menuView_;
    std::shared_ptr<records::CalendarView> calendarView_;
    bool shouldShowDaysOut_ = false;
    bool animationFinished_ = true;
};
