/*
 * Turns touches into control events and runs the closures registered for them. A touch that begins
 * on an enabled control starts tracking, and moves, lifts and cancels count only while tracking
 * lasts. The control must be owned by a shared_ptr, since sending an event calls shared_from_this.
 */
#include "platform/ui/UIControl.h"

#include <utility>

namespace platform {

void UIControl::addTarget(UIControlEvents event, Action action) { targets_.emplace_back(event, std::move(action)); }

void UIControl::sendActionsForControlEvents(UIControlEvents event) {
    // An action may drop the last outside reference to the control, so this one keeps it alive
    // until the loop ends. The loop runs over a copy, so targets added or removed by an action
    // count from the next send.
    auto keep = shared_from_this();
    for (auto& [registered, action] : std::vector(targets_)) {
        if (registered == event) action();
    }
}

// Only the first touch is tested.
bool UIControl::isInside(const UITouchSet& touches) const {
    if (touches.empty()) return false;
    auto self = std::static_pointer_cast<const UIView>(shared_from_this());
    return bounds().contains(touches.front()->locationInView(std::const_pointer_cast<UIView>(self)));
}

void UIControl::touchesBegan(const UITouchSet&) {
    if (!enabled_) return;
    auto keep = shared_from_this();
    tracking_ = trackingInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEvents::TouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches) {
    if (!tracking_) return;
    auto keep = shared_from_this();
    const bool inside = isInside(touches);
    // Crossing the edge sends the enter or exit event first, then the ordinary drag event follows
    // for the same move.
    if (inside != trackingInside_) {
        trackingInside_ = inside;
        setHighlighted(inside);
        sendActionsForControlEvents(inside ? UIControlEvents::TouchDragEnter : UIControlEvents::TouchDragExit);
    }
    sendActionsForControlEvents(inside ? UIControlEvents::TouchDragInside : UIControlEvents::TouchDragOutside);
}

void UIControl::touchesEnded(const UITouchSet& touches) {
    // Tracking is cleared before any action runs, so a second end or cancel arriving from within
    // one does nothing.
    if (!std::exchange(tracking_, false)) return;
    auto keep = shared_from_this();
    setHighlighted(false);
    if (isInside(touches)) {
        tapped(touches.front()->locationInView(std::static_pointer_cast<UIView>(keep)));
    } else {
        sendActionsForControlEvents(UIControlEvents::TouchUpOutside);
    }
}

void UIControl::touchesCancelled(const UITouchSet&) {
    if (!std::exchange(tracking_, false)) return;
    auto keep = shared_from_this();
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEvents::TouchCancel);
}

void UIControl::tapped(CGPoint) { sendActionsForControlEvents(UIControlEvents::TouchUpInside); }

// Disabled hides highlighted, which hides selected: a selected button under a finger reports
// Highlighted.
UIControlState UIControl::state() const {
    if (!enabled_) return UIControlState::Disabled;
    if (highlighted_) return UIControlState::Highlighted;
    if (selected_) return UIControlState::Selected;
    return UIControlState::Normal;
}

}  // namespace platform
