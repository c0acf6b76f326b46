/*
 * Draws one month as a grid of day cells and turns sideways drags into month steps.
 * commitCalendarViewUpdate records the size and builds the first grid, so it has to run before the
 * cells have a useful size. After that, page loads and finished swipes both go through present,
 * which moves presented_, rebuilds the cells and then tells the delegate. The row of weekday names
 * is a separate view with its own delegate and layout call.
 */
#include "app/records/CalendarView.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/ui/UIGestureRecognizer.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace records {

namespace {

// Counts in whole months so that year ends need no special case: December 2024 plus 1 is 2024 * 12
// + 11 + 1 = 24300, which gives year 2025 and month 0 + 1. The day becomes 1, since a day such as
// the 31st may not exist in the new month.
CalendarDate addMonths(CalendarDate date, int months) {
    const int index = date.year * 12 + (date.month - 1) + months;
    return {index / 12, index % 12 + 1, 1};
}

// Negative days reach back into the previous month. Noon is used as the hour so that a clock
// change of an hour cannot push the result onto another date.
CalendarDate addDays(CalendarDate date, int days) {
    auto start = NSCalendar::dateFromComponents({.year = date.year, .month = date.month, .day = date.day, .hour = 12});
    auto moved = NSCalendar::components(NSCalendar::dateByAddingDays(start.value_or(NSDate()), days));
    return {moved.year, moved.month, moved.day};
}

// 1 Sunday ... 7 Saturday.
int weekdayOf(CalendarDate date) {
    auto day = NSCalendar::dateFromComponents({.year = date.year, .month = date.month, .day = date.day, .hour = 12});
    return NSCalendar::components(day.value_or(NSDate())).weekday;
}

}  // namespace

std::shared_ptr<CalendarView> CalendarView::make(CalendarDate presented) {
    auto calendar = std::shared_ptr<CalendarView>(new CalendarView());
    calendar->presented_ = {presented.year, presented.month, 1};
    calendar->setPagingEnabled(true);
    calendar->setShowsHorizontalScrollIndicator(false);
    calendar->setShowsVerticalScrollIndicator(false);
    // The calendar is its own scroll delegate. This needs a shared pointer to it, so it is done
    // here and not in the constructor.
    calendar->setDelegate(calendar);
    return calendar;
}

std::shared_ptr<UIColor> CalendarView::highlightedTextColor() { return ColorConstants::color2(); }

std::shared_ptr<UIFont> CalendarView::highlightedFont() { return UIFont::boldSystemFontOfSize(14); }

void CalendarView::loadNextPage() { present(addMonths(presented_, 1)); }

void CalendarView::loadPreviousPage() { present(addMonths(presented_, -1)); }

// The cells are rebuilt before the delegate is told, so a delegate that reads dayViews() in the
// callback finds the new month.
void CalendarView::present(CalendarDate month) {
    presented_ = month;
    refreshPresentedMonth();
    if (auto delegate = calendarDelegate()) delegate->calendarPresentedDateUpdated(presented_);
}

void CalendarView::commitCalendarViewUpdate() {
    const CGSize size = frame().size;
    // An unchanged size ends the call early. page_ is tested too, so that the first call builds
    // the grid even if the frame equals the initial size.
    if (size == laidOutSize_ && page_) return;
    laidOutSize_ = size;
    setContentSize({size.width * 3, size.height});
    // Rests on the middle page; the pages on both sides stay empty and only give the drag room.
    setContentOffset({size.width, 0});
    refreshPresentedMonth();
}

void CalendarView::refreshPresentedMonth() {
    if (page_) page_->removeFromSuperview();
    dayViews_.clear();
    const double width = laidOutSize_.width;
    const double height = laidOutSize_.height;
    page_ = std::make_shared<UIView>(CGRectMake(width, 0, width, height));
    addSubview(page_);
    auto delegate = calendarDelegate();
    const int firstWeekday = delegate ? delegate->firstWeekday() : 1;
    const bool showOut = delegate ? delegate->shouldShowWeekdaysOut() : true;
    // Places before the 1st. With Monday first (2), a month starting on Wednesday (4) gives (4 - 2
    // + 7) % 7 = 2, and one starting on Sunday (1) gives 6; the + 7 keeps the value from going
    // negative. At most 6 + 31 = 37 places are needed, so 42 hold every month. presented_ must be
    // a first day for this to work.
    const int leading = (weekdayOf(presented_) - firstWeekday + 7) % 7;
    const int days = NSCalendar::daysInMonth(presented_.year, presented_.month);
    const double cellWidth = width / 7;
    const double cellHeight = height / kRows;
    for (int place = 0; place < 7 * kRows; ++place) {
        const int offset = place - leading;
        const bool isOut = offset < 0 || offset >= days;
        // A skipped place leaves a gap in the grid but no entry in dayViews_, so an index there is
        // not a grid place.
        if (isOut && !showOut) continue;
        auto day = makeDay(addDays(presented_, offset), isOut);
        // Both place % 7 and place / 7 are whole numbers before the multiplication: place 10 is
        // column 3, row 1.
        day->setFrame(CGRectMake(place % 7 * cellWidth, place / 7 * cellHeight, cellWidth, cellHeight));
        day->dayLabel->setFrame(day->bounds());
        page_->addSubview(day);
        dayViews_.push_back(day);
        if (!delegate) continue;
        // Index 0 puts the background behind the number label, which makeDay has already added.
        if (auto background = delegate->backgroundViewForDay(*day)) day->insertSubview(background, 0);
        if (delegate->calendarShouldMarkDay(*day)) {
            if (auto mark = delegate->calendarMarkViewForDay(*day)) {
                // The mark covers the cell's own number and shows its own.
                day->dayLabel->setHidden(true);
                day->addSubview(mark);
            }
        }
    }
}

std::shared_ptr<CalendarDayView> CalendarView::makeDay(std::optional<CalendarDate> date, bool isOut) {
    auto day = std::make_shared<CalendarDayView>();
    day->date = date;
    day->isOut = isOut;
    day->dayLabel = std::make_shared<UILabel>();
    day->dayLabel->setTextAlignment(NSTextAlignment::Center);
    day->dayLabel->setFont(FontConstants::font14());
    day->dayLabel->setTextColor(isOut ? ColorConstants::color4() : ColorConstants::color3());
    if (date) day->dayLabel->setText(std::to_string(date->day));
    day->addSubview(day->dayLabel);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // The cell holds the recognizer and the recognizer holds this closure, so a strong capture of
    // the cell would keep it alive for good. Cells of neighbouring months report taps as well; the
    // delegate can tell them by isOut.
    tap->addTarget([weakSelf = std::weak_ptr<CalendarView>(selfAs<CalendarView>()),
                    weakDay = std::weak_ptr<CalendarDayView>(day)](UIGestureRecognizer&) {
        auto self = weakSelf.lock();
        auto picked = weakDay.lock();
        if (!self || !picked) return;
        if (auto delegate = self->calendarDelegate()) delegate->calendarDidSelectDay(*picked);
    });
    day->addGestureRecognizer(tap);
    return day;
}

void CalendarView::scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint& targetContentOffset) {
    const double width = laidOutSize_.width;
    if (width <= 0) return;
    // With a width of 320 the middle page is at 320: a drag heading for 640 rounds to page 2 and a
    // step of 1, one heading for 0 gives -1, and one returning to 320 gives 0.
    const int page = static_cast<int>(std::lround(targetContentOffset.x / width));
    pendingSwipe_ = std::clamp(page - 1, -1, 1);
    // Sends the scroll view back to the middle page, where the new month will be drawn; the step
    // survives in pendingSwipe_.
    targetContentOffset = {width, 0};
}

void CalendarView::scrollViewDidEndDragging(UIScrollView&, bool decelerate) {
    // When the view still decelerates, the step waits for scrollViewDidEndDecelerating, so the
    // cells are not replaced while they move.
    if (!decelerate) finishSwipe();
}

void CalendarView::scrollViewDidEndDecelerating(UIScrollView&) { finishSwipe(); }

void CalendarView::finishSwipe() {
    const int step = pendingSwipe_;
    // Cleared before the delegate is called, so a further end event finds no step and the month
    // moves once per swipe.
    pendingSwipe_ = 0;
    if (step == 0) return;
    present(addMonths(presented_, step));
    if (auto delegate = calendarDelegate()) {
        if (step > 0)
            delegate->calendarDidShowNextMonth();
        else
            delegate->calendarDidShowPreviousMonth();
    }
}

void CalendarMenuView::commitMenuViewUpdate() {
    // Only a new frame size rebuilds the names; a changed first weekday or other symbols alone do
    // not.
    if (frame().size == laidOutSize_ && !labels_.empty()) return;
    laidOutSize_ = frame().size;
    for (auto& label : labels_) label->removeFromSuperview();
    labels_.clear();
    auto delegate = menuDelegate();
    const std::vector<std::string> symbols =
        delegate ? delegate->weekdaySymbols() : CalendarMenuViewDelegate().weekdaySymbols();
    const int firstWeekday = delegate ? delegate->firstWeekday() : 1;
    const double width = frame().width() / 7;
    for (int column = 0; column < 7; ++column) {
        auto label = std::make_shared<UILabel>(CGRectMake(column * width, 0, width, frame().height()));
        // Symbols start at Sunday, so Monday first (2) gives column 0 symbol 1 and column 6 symbol
        // 7 % 7 = 0. The grid's delegate must report the same first weekday, or the names stand
        // over the wrong columns.
        const auto symbol = static_cast<std::size_t>((column + firstWeekday - 1) % 7);
        label->setText(symbol < symbols.size() ? symbols[symbol] : "");
        label->setTextAlignment(NSTextAlignment::Center);
        label->setFont(FontConstants::font13());
        label->setTextColor(ColorConstants::color4());
        addSubview(label);
        labels_.push_back(label);
    }
}

}  // namespace records
