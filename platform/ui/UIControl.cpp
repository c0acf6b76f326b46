#include "platform/ui/UIControl.h"

namespace platform {

void UIControl::addTarget(UIControlEvents event, Action action) { targets_.emplace_back(event, std::move(action)); }

void UIControl::sendActionsForControlEvents(UIControlEvents event) {
    auto keep = shared_from_this();
    for (auto& [registered, action] : std::vector(targets_)) {
        if (registered == event) action();
    }
}

UIControlState UIControl::state() const {
    if (!enabled_) return UIControlState::Disabled;
    if (highlighted_) return UIControlState::Highlighted;
    if (selected_) return UIControlState::Selected;
    return UIControlState::Normal;
}

}  // namespace platform
