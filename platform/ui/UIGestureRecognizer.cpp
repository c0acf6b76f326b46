/*
 * Turns presses into state changes: a recogniser checks the duration, stores the window location
 * and then fires, so that its actions can read both.
 */
#include "platform/ui/UIGestureRecognizer.h"

#include "platform/ui/UIView.h"

namespace platform {

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

void UIGestureRecognizer::fire(UIGestureRecognizerState state) {
    state_ = state;
    // An action may drop the last outside reference or add a target, so the recogniser is held and
    // a copy of the list is run.
    auto keep = shared_from_this();
    for (auto& action : std::vector(actions_)) action(*this);
}

bool UITapGestureRecognizer::handlePress(CGPoint windowLocation, double seconds) {
    if (!isEnabled() || seconds >= maximumPressDuration) return false;
    location_ = windowLocation;
    fire(UIGestureRecognizerState::Ended);
    return true;
}

bool UILongPressGestureRecognizer::handlePress(CGPoint windowLocation, double seconds) {
    // At the default, exactly 0.5 seconds counts here and not as a tap.
    if (!isEnabled() || seconds < minimumPressDuration) return false;
    pressHeld(windowLocation);
    pressEnded();
    return true;
}

void UILongPressGestureRecognizer::pressHeld(CGPoint windowLocation) {
    location_ = windowLocation;
    fire(UIGestureRecognizerState::Began);
}

void UILongPressGestureRecognizer::pressEnded() { fire(UIGestureRecognizerState::Ended); }

}  // namespace platform
