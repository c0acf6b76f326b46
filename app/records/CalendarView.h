#pragma once
// A month calendar for the service records (the platform has none): a grid of
// day cells, a calendar month at a time, and a separate row of weekday names.
// The grid asks its delegate which weekday begins the week, whether days of
// the neighbouring months are shown, what lies behind a day, whether a day
// carries a mark and the mark's view; it reports a picked day, a swipe to the
// next or previous month and each newly presented month. It can be told to
// show the next or previous month and to redraw the presented month.
//
// The grid is a paging scroll view three pages wide with the month on the
// middle page: a sideways drag that ends on a side page is a swipe, after
// which the month moves and the middle page shows it. A day is picked by a
// tap on its cell.

#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace records {

struct CalendarDate {
    int year = 1970;
    int month = 1;  // 1...12
    int day = 1;    // 1...31

    bool operator==(const CalendarDate&) const = default;
};

// One day of the grid: its date (none for an empty place), its own number
// label, and whether it belongs to a neighbouring month.
class CalendarDayView : public platform::UIView {
public:
    std::optional<CalendarDate> date;
    bool isOut = false;
    std::shared_ptr<platform::UILabel> dayLabel;

    std::string typeName() const override { return "CalendarDayView"; }
};

class CalendarViewDelegate {
public:
    virtual ~CalendarViewDelegate() = default;
    // 1 Sunday ... 7 Saturday.
    virtual int firstWeekday() { return 1; }
    virtual bool shouldShowWeekdaysOut() { return true; }
    virtual std::shared_ptr<platform::UIView> backgroundViewForDay(CalendarDayView&) { return nullptr; }
    virtual bool calendarShouldMarkDay(CalendarDayView&) { return false; }
    virtual std::shared_ptr<platform::UIView> calendarMarkViewForDay(CalendarDayView&) { return nullptr; }
    virtual void calendarDidSelectDay(CalendarDayView&) {}
    // The month now presented (its first day).
    virtual void calendarPresentedDateUpdated(CalendarDate) {}
    // The user swiped on to the next or the previous month.
    virtual void calendarDidShowNextMonth() {}
    virtual void calendarDidShowPreviousMonth() {}
};

class CalendarView : public platform::UIScrollView, public platform::UIScrollViewDelegate {
public:
    static constexpr int kRows = 6;

    // Presents the month of the date; nothing is drawn before layout.
    static std::shared_ptr<CalendarView> make(CalendarDate presented);

    std::shared_ptr<CalendarViewDelegate> calendarDelegate() const { return calendarDelegate_.lock(); }
    void setCalendarDelegate(const std::shared_ptr<CalendarViewDelegate>& delegate) { calendarDelegate_ = delegate; }

    // The first day of the presented month.
    CalendarDate presentedDate() const { return presented_; }
    // Shows the next or previous month (no swipe report).
    void loadNextPage();
    void loadPreviousPage();
    // Builds the presented month's days again, asking the delegate anew.
    void refreshPresentedMonth();
    // Lays the grid out for the current frame.
    void commitCalendarViewUpdate();

    // The look of a marked or highlighted day number.
    static std::shared_ptr<platform::UIColor> highlightedTextColor();
    static std::shared_ptr<platform::UIFont> highlightedFont();

    // The day cells of the presented month, in grid order.
    const std::vector<std::shared_ptr<CalendarDayView>>& dayViews() const { return dayViews_; }

    void scrollViewWillEndDragging(platform::UIScrollView&, platform::CGPoint velocity,
                                   platform::CGPoint& targetContentOffset) override;
    void scrollViewDidEndDragging(platform::UIScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;

    std::string typeName() const override { return "CalendarView"; }

private:
    CalendarView() = default;
    void present(CalendarDate month);
    void finishSwipe();
    std::shared_ptr<CalendarDayView> makeDay(std::optional<CalendarDate> date, bool isOut);

    CalendarDate presented_;
    std::weak_ptr<CalendarViewDelegate> calendarDelegate_;
    std::vector<std::shared_ptr<CalendarDayView>> dayViews_;
    std::shared_ptr<platform::UIView> page_;
    platform::CGSize laidOutSize_;
    // The month step of a swipe whose drag has ended (0: none).
    int pendingSwipe_ = 0;
};

class CalendarMenuViewDelegate {
public:
    virtual ~CalendarMenuViewDelegate() = default;
    virtual int firstWeekday() { return 1; }
    // Seven names, Sunday first.
    virtual std::vector<std::string> weekdaySymbols() { return {"S", "M", "T", "W", "T", "F", "S"}; }
};

// The row of weekday names over the grid.
class CalendarMenuView : public platform::UIView {
public:
    std::shared_ptr<CalendarMenuViewDelegate> menuDelegate() const { return menuDelegate_.lock(); }
    void setMenuDelegate(const std::shared_ptr<CalendarMenuViewDelegate>& delegate) { menuDelegate_ = delegate; }
    // Lays the names out for a new frame size, asking the delegate.
    void commitMenuViewUpdate();

    const std::vector<std::shared_ptr<platform::UILabel>>& weekdayLabels() const { return labels_; }
    std::string typeName() const override { return "CalendarMenuView"; }

private:
    std::weak_ptr<CalendarMenuViewDelegate> menuDelegate_;
    std::vector<std::shared_ptr<platform::UILabel>> labels_;
    platform::CGSize laidOutSize_;
};

}  // namespace records
