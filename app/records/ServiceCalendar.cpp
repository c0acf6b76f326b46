/*
 * Builds the title, arrows, weekday row and calendar in the root view and turns their events into
 * calls on the month object. An arrow turns the calendar's page and then moves the month; a swipe
 * comes in through the delegate methods and moves the month the same way, without switching the
 * arrows off. Marks take the other direction: the calendar asks about a day and the answer comes
 * from the month object. Root and month are held weakly, the views strongly. initCalenderView has
 * to come first, since the other methods use the views without checking them.
 */
#include "app/records/ServiceCalendar.h"

#include "app/records/ServiceRecordMonth.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "platform/foundation/Log.h"

#include <algorithm>

using namespace platform;
using records::CalendarDate;
using records::CalendarDayView;

namespace {

// Taken from the day's width in calendarMarkViewForDay, where the width then cancels out, so the
// disc has one size on each day.
constexpr double kMarkColorInset = 26.5;

// The mark of a day with records (the blue disc with the day's number), which
// the terminal shows as "mark ●" before the number.
class RecordDayMark : public UIView {
public:
    using UIView::UIView;
    std::string screenKind() const override { return "mark"; }
    std::string screenText() const override { return "●"; }
    std::string typeName() const override { return "RecordDayMark"; }
};

}  // namespace

// The order matters: the arrows and the calendar read root_, and the weekday row hangs on the
// bottom of monthLabel_. The delegates are set last, when the views and month_ are in place for
// their calls. shared_from_this needs this object to be owned by a shared_ptr already.
void ServiceCalendar::initCalenderView(const std::shared_ptr<UIView>& root, CalendarDate month,
                                       std::weak_ptr<ServiceRecordMonth> serviceMonth) {
    root_ = root;
    month_ = std::move(serviceMonth);
    makeMonthTitle(month);
    buttonPreMonth_ = makeArrow("IcCalenderLeftArrow", &ServiceCalendar::buttonPreMonthClickAction);
    buttonPreMonth_->constraints().left(root->leftAnchor());
    buttonNextMonth_ = makeArrow("IcCalenderRightArrow", &ServiceCalendar::buttonNextMonthClickAction);
    buttonNextMonth_->constraints().right(root->rightAnchor());
    makeCalendar(month);
    calendarView_->setCalendarDelegate(shared_from_this());
    menuView_->setMenuDelegate(shared_from_this());
}

void ServiceCalendar::makeMonthTitle(CalendarDate month) {
    auto root = root_.lock();
    monthLabel_ = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    monthLabel_->setTextAlignment(NSTextAlignment::Center);
    monthLabel_->setBackgroundColor(ColorConstants::color2());
    monthLabel_->setText(records::monthTitle(month.year, month.month));
    root->addSubview(monthLabel_);
    monthLabel_->constraints().top(root->topAnchor(), 20).left(root->leftAnchor()).width(Constants::SCREEN_WIDTH());
}

// Sets the top edge and the size only; the caller pins the button to the left or right side. The
// image inset of 20 matches the title's distance from the top.
std::shared_ptr<HMButton> ServiceCalendar::makeArrow(const char* imageName, void (ServiceCalendar::*action)()) {
    auto root = root_.lock();
    auto button = std::make_shared<HMButton>();
    button->setImage(UIImage::imageNamed(imageName));
    button->setImageEdgeInsets({20, 0, 0, 0});
    // The button belongs to this object, so a strong capture here would be a cycle that keeps both
    // alive.
    button->addTarget(UIControlEvents::TouchUpInside, [weakSelf = weak_from_this(), action] {
        if (auto self = weakSelf.lock()) ((*self).*action)();
    });
    root->addSubview(button);
    button->constraints().top(root->topAnchor()).width(28).height(33);
    return button;
}

void ServiceCalendar::makeCalendar(CalendarDate month) {
    auto root = root_.lock();
    menuView_ = std::make_shared<records::CalendarMenuView>();
    menuView_->setBackgroundColor(ColorConstants::color2());
    root->addSubview(menuView_);
    menuView_->constraints()
        .top(monthLabel_->bottomAnchor(), 15)
        .left(root->leftAnchor(), 25)
        .right(root->rightAnchor(), -25)
        .height(20);

    calendarView_ = records::CalendarView::make(month);
    calendarView_->setBackgroundColor(ColorConstants::color2());
    root->addSubview(calendarView_);
    calendarView_->constraints()
        .top(menuView_->bottomAnchor())
        .left(root->leftAnchor(), 25)
        .right(root->rightAnchor(), -25)
        .height(205);

    auto gap = std::make_shared<UIView>();
    gap->setBackgroundColor(ColorConstants::colorBg());
    root->addSubview(gap);
    gap->constraints().top(calendarView_->bottomAnchor()).left(root->leftAnchor()).right(root->rightAnchor()).height(15);
}

void ServiceCalendar::commitUpdate() {
    calendarView_->commitCalendarViewUpdate();
    menuView_->commitMenuViewUpdate();
}

void ServiceCalendar::refresh() { calendarView_->refreshPresentedMonth(); }

void ServiceCalendar::enableArrows() {
    buttonNextMonth_->setEnabled(true);
    buttonPreMonth_->setEnabled(true);
}

void ServiceCalendar::buttonPreMonthClickAction() { arrowMoves(-1); }

void ServiceCalendar::buttonNextMonthClickAction() { arrowMoves(1); }

// Both arrows go off before the page turns, so quick taps cannot move the window several months
// ahead of the replies. In this class only enableArrows switches them on again.
void ServiceCalendar::arrowMoves(int months) {
    buttonPreMonth_->setEnabled(false);
    buttonNextMonth_->setEnabled(false);
    if (months < 0) {
        calendarView_->loadPreviousPage();
    } else {
        calendarView_->loadNextPage();
    }
    moveMonth(months);
}

void ServiceCalendar::calendarDidShowNextMonth() { moveMonth(1); }

void ServiceCalendar::calendarDidShowPreviousMonth() { moveMonth(-1); }

// The window has to move before the request, which is given no month of its own. Months are
// relative: -1 goes back one, 1 goes on one.
void ServiceCalendar::moveMonth(int months) {
    auto month = month_.lock();
    if (!month) return;
    month->reloadDataServicesModel(months);
    month->request();
}

// A cell without a date is not marked, nor is any day once the month object is gone.
bool ServiceCalendar::calendarShouldMarkDay(CalendarDayView& day) {
    auto month = month_.lock();
    return month && day.date && month->hasRecordsOn(*day.date);
}

// Also recolours the day's own label, so label and mark agree in colour and font. The number is
// added after the disc and so lies on top of it.
std::shared_ptr<UIView> ServiceCalendar::calendarMarkViewForDay(CalendarDayView& day) {
    day.dayLabel->setTextColor(records::CalendarView::highlightedTextColor());
    day.dayLabel->setFont(records::CalendarView::highlightedFont());
    auto mark = std::make_shared<RecordDayMark>(day.bounds());
    // The mark is as wide as the day, so a 40 wide day gives 40 - (40 - 26.5) - 7 = 19.5, and so
    // does any other width.
    const double diameter = mark->frame().width() - (day.bounds().width() - kMarkColorInset) - 7;
    auto circle = std::make_shared<UIView>(CGRectMake((mark->frame().width() - diameter) / 2,
                                                      (mark->frame().height() - diameter) / 2, diameter, diameter));
    circle->setBackgroundColor(ColorConstants::colorWithHexString("#2ac4fb"));
    circle->layer().cornerRadius = diameter / 2;
    mark->addSubview(circle);
    if (day.date) {
        auto number = std::make_shared<UILabel>(day.bounds());
        number->setText(std::to_string(day.date->day));
        number->setTextAlignment(NSTextAlignment::Center);
        number->setTextColor(records::CalendarView::highlightedTextColor());
        number->setFont(records::CalendarView::highlightedFont());
        mark->addSubview(number);
    }
    return mark;
}

// The date is handed on even when the cell has none, so selectDay has to accept an empty one.
void ServiceCalendar::calendarDidSelectDay(CalendarDayView& day) {
    Log::info("didSelectDayView");
    if (auto month = month_.lock()) month->selectDay(day.date);
}

// Comparing the texts drops repeated reports of the month already shown. That alone would not do
// during an animation, because monthLabel_ keeps the old text until titleChanged.
void ServiceCalendar::calendarPresentedDateUpdated(CalendarDate date) {
    const std::string title = records::monthTitle(date.year, date.month);
    if (monthLabel_->text() == title || !animationFinished_) return;
    changeMonthTitle(title);
}

// Cross-fades two labels: a temporary one with the new title grows from a tenth of its height
// while monthLabel_ shrinks and fades. The temporary label gets its size before the transform,
// which would otherwise distort the frame.
void ServiceCalendar::changeMonthTitle(const std::string& title) {
    auto root = root_.lock();
    auto label = std::make_shared<UILabel>();
    label->setTextColor(monthLabel_->textColor());
    label->setFont(monthLabel_->font());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(title);
    label->sizeToFit();
    label->setAlpha(0);
    label->setCenter(monthLabel_->center());
    label->setTransform(CGAffineTransform::makeScale(1, 0.1));
    // Puts the new label directly above the old one: with monthLabel_ at index 0 it goes to index
    // 1, below the views added later.
    const auto& siblings = root->subviews();
    const auto at = std::find(siblings.begin(), siblings.end(), monthLabel_);
    root->insertSubview(label, static_cast<std::size_t>(at - siblings.begin()) + 1);
    animationFinished_ = false;
    UIView::animateWithDuration(
        0.35,
        [this, label] {
            monthLabel_->setTransform(CGAffineTransform::makeScale(1, 0.1));
            monthLabel_->setAlpha(0);
            label->setAlpha(1);
            label->setTransform(CGAffineTransform::identity());
        },
        [weakSelf = weak_from_this(), label](bool) {
            if (auto self = weakSelf.lock()) self->titleChanged(label);
        });
}

// monthLabel_ takes over the place and text of the temporary label, so the views pinned to it keep
// their anchor. Its transform is reset before the frame is set, because a frame is not reliable
// under a scaling transform.
void ServiceCalendar::titleChanged(const std::shared_ptr<UILabel>& label) {
    animationFinished_ = true;
    monthLabel_->setTransform(CGAffineTransform::identity());
    monthLabel_->setFrame(label->frame());
    monthLabel_->setText(label->text());
    monthLabel_->setAlpha(1);
    label->removeFromSuperview();
}

// Sunday first.
std::vector<std::string> ServiceCalendar::weekdaySymbols() { return {"周日", "周一", "周二", "周三", "周四", "周五", "周六"}; }
