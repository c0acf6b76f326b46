/*
 * Turns pointer presses, moves and wheel notches into taps, scrolling and picker turns. A press
 * over a picker starts a wheel drag; elsewhere it starts as a finger touch, which becomes a pan
 * once it moves far enough over something that scrolls. Moves and the release act on the mode,
 * start point and views stored by the press, so they must follow it. A wheel notch is a complete
 * gesture in itself.
 */
#include "platform/ui/PointerGestures.h"

#include "platform/ui/PickerWheels.h"
#include "platform/ui/UITableView.h"

#include <cmath>

namespace platform {

namespace {

// An axis counts only when its offset range is not empty, so a view whose content fits is passed
// over and one around it can take the drag.
bool scrollsAlong(const UIScrollView& scroll, bool horizontal) {
    if (!scroll.isScrollEnabled() || !scroll.isShownOnScreen()) return false;
    const CGPoint low = scroll.minimumContentOffset(), high = scroll.maximumContentOffset();
    if (horizontal) return high.x > low.x;
    // A list is pulled down to refresh even when it is short.
    return high.y > low.y || dynamic_cast<const UITableView*>(&scroll) != nullptr;
}

// The innermost view at or above the given one that scrolls along the axis.
std::shared_ptr<UIScrollView> scrollerFor(std::shared_ptr<UIView> view, bool horizontal) {
    for (; view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(view);
        if (scroll && scrollsAlong(*scroll, horizontal)) return scroll;
    }
    return nullptr;
}

std::shared_ptr<UIView> pickerAt(std::shared_ptr<UIView> view) {
    for (; view; view = view->superview()) {
        if (std::dynamic_pointer_cast<UIPickerView>(view) || std::dynamic_pointer_cast<UIDatePicker>(view)) return view;
    }
    return nullptr;
}

// Takes only a view that pickerAt returned: whatever is not a UIPickerView is dereferenced as a
// UIDatePicker.
PickerWheels wheelsOf(const std::shared_ptr<UIView>& picker) {
    if (auto wheels = std::dynamic_pointer_cast<UIPickerView>(picker)) return PickerWheels(*wheels);
    return PickerWheels(*std::dynamic_pointer_cast<UIDatePicker>(picker));
}

}  // namespace

void PointerGestures::down(CGPoint point) {
    mode_ = Mode::None;
    start_ = point;
    startView_ = driver_.viewAt(point);
    scroll_.reset();
    if (auto picker = pickerAt(startView_)) {
        const auto* control = dynamic_cast<const UIControl*>(picker.get());
        // The mode stays None here, so the moves and the release that follow turn nothing.
        if (control && !control->isEnabled()) return;
        picker_ = picker;
        wheel_ = wheelsOf(picker).wheelAt(picker->convertPointFromWindow(point).x);
        turned_ = 0;
        if (wheel_ >= 0) mode_ = Mode::Wheel;
        return;
    }
    driver_.pressAt(point);
    mode_ = Mode::Finger;
    moved_ = false;
    onControl_ = false;
    // Searches the ancestors too, so a press on a label inside a button counts as one on the
    // button.
    for (auto view = startView_; view && !onControl_; view = view->superview()) {
        onControl_ = std::dynamic_pointer_cast<UIControl>(view) != nullptr;
    }
}

void PointerGestures::move(CGPoint point) {
    const double dx = point.x - start_.x, dy = point.y - start_.y;
    switch (mode_) {
    case Mode::None: return;
    case Mode::Wheel: turnWheelTo(point); return;
    case Mode::Finger:
        if (std::hypot(dx, dy) > kPanSlop) {
            // Stays set for the rest of the press, so coming back to the start does not make a tap
            // of it again.
            moved_ = true;
            horizontal_ = std::abs(dx) > std::abs(dy);
            if (auto scroll = scrollerFor(startView_, horizontal_)) {
                mode_ = Mode::Pan;
                // Both axes follow the pointer only if the other one has room as well; a table
                // keeps to the axis chosen.
                freeAxes_ = scrollsAlong(*scroll, !horizontal_) && !dynamic_cast<UITableView*>(scroll.get());
                scroll_ = scroll;
                // Ends the touch begun by the press before scrolling starts, so the view under it
                // is not tapped as well.
                driver_.cancelFinger();
                scroll_->beginDragging();
                break;
            }
        }
        driver_.moveFinger(point);
        return;
    case Mode::Pan: break;
    }
    // The content follows the pointer: it moves the other way.
    const bool alongX = horizontal_ || freeAxes_, alongY = !horizontal_ || freeAxes_;
    // The distances are totals since the press, not since the last move: 30 points upwards is dy =
    // -30 and passes 30, towards the content below.
    scroll_->dragTo(alongX ? -dx : 0, alongY ? -dy : 0);
    driver_.settle();
}

void PointerGestures::up(CGPoint point) {
    // Cleared before anything is dispatched, so whatever the driver sets off finds no gesture in
    // progress.
    const Mode mode = std::exchange(mode_, Mode::None);
    switch (mode) {
    case Mode::None: break;
    case Mode::Finger:
        // A drag is no tap, except on a control, which tracks the finger itself.
        if (moved_ && !onControl_)
            driver_.cancelFinger();
        else
            driver_.release();
        break;
    case Mode::Pan:
        scroll_->endDragging(false);
        scroll_.reset();
        driver_.settle();
        break;
    case Mode::Wheel:
        if (turned_ == 0) {
            // A click above or below the middle row turns to the row clicked.
            const auto wheels = wheelsOf(picker_);
            const double middle = picker_->bounds().height() / 2;
            const double y = picker_->convertPointFromWindow(point).y;
            // With rows 44 high, a click 50 below the middle gives lround(1.14) = 1, and one 20
            // below gives 0 and turns nothing.
            turned_ = static_cast<int>(std::lround((y - middle) / wheels.rowHeight(wheel_)));
            if (turned_ != 0) wheels.turn(wheel_, turned_);
        }
        // Reported once, on release, so a drag across five rows announces only the row it ends on.
        if (turned_ != 0) pickWheel();
        picker_.reset();
        break;
    }
    startView_.reset();
}

void PointerGestures::turnWheelTo(CGPoint point) {
    const auto wheels = wheelsOf(picker_);
    // Dragging up brings the rows below into the middle.
    const int steps = static_cast<int>(std::lround((start_.y - point.y) / wheels.rowHeight(wheel_)));
    if (steps == turned_) return;
    // steps counts from the press and turned_ is what has been applied, so only the difference is
    // turned: going from 3 back to 0 turns by -3.
    wheels.turn(wheel_, steps - turned_);
    turned_ = steps;
    driver_.settle();
}

// The wheel has been turned by now, so the picker's current row or date is the one to report.
void PointerGestures::pickWheel() {
    if (auto picker = std::dynamic_pointer_cast<UIPickerView>(picker_)) {
        driver_.pickRow(picker, picker->selectedRowInComponent(wheel_), wheel_);
    } else if (auto datePicker = std::dynamic_pointer_cast<UIDatePicker>(picker_)) {
        driver_.pickDate(datePicker, datePicker->date());
    }
}

void PointerGestures::wheel(CGPoint point, double dx, double dy) {
    // picker_, wheel_ and turned_ are shared with a drag, which a notch in the middle of it would
    // overwrite.
    if (mode_ != Mode::None || (dx == 0 && dy == 0)) return;
    auto view = driver_.viewAt(point);
    if (auto picker = pickerAt(view)) {
        const auto wheels = wheelsOf(picker);
        picker_ = picker;
        wheel_ = wheels.wheelAt(picker->convertPointFromWindow(point).x);
        // One row per event, however large dy is.
        turned_ = dy > 0 ? 1 : -1;
        if (wheel_ >= 0 && dy != 0) {
            wheels.turn(wheel_, turned_);
            pickWheel();
        }
        picker_.reset();
        return;
    }
    const bool horizontal = std::abs(dx) > std::abs(dy);
    auto scroll = scrollerFor(view, horizontal);
    if (!scroll) return;
    double moveX = horizontal ? dx : 0, moveY = horizontal ? 0 : dy;
    if (scroll->isPagingEnabled()) {
        // A paging view turns a whole page per notch.
        moveX = horizontal ? std::copysign(scroll->bounds().width(), dx) : 0;
        // copysign joins the page's size to the notch's direction: height 480 with dy = -3 gives
        // -480.
        moveY = horizontal ? 0 : std::copysign(scroll->bounds().height(), dy);
    }
    const CGPoint from = scroll->contentOffset();
    const CGPoint to = scroll->clampedOffset({from.x + moveX, from.y + moveY});
    // At the edge the clamped target equals the current offset, and no drag is started.
    if (to == from) return;
    // Runs as a whole drag, like a pan; the distance is taken after clamping, so it stops at the
    // edge.
    scroll->beginDragging();
    scroll->dragTo(to.x - from.x, to.y - from.y);
    scroll->endDragging(false);
    driver_.settle();
}

}  // namespace platform
