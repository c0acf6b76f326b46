#pragma once
// A view that sends actions for events: buttons, fields, switches, pickers.

#include "platform/ui/UIView.h"

#include <functional>
#include <vector>

namespace platform {

enum class UIControlEvents { TouchDown, TouchUpInside, ValueChanged, EditingDidBegin, EditingChanged, EditingDidEnd };

enum class UIControlState { Normal, Highlighted, Disabled, Selected };

class UIControl : public UIView {
public:
    using UIView::UIView;
    using Action = std::function<void()>;

    // The target-action pair of the platform: a closure that usually calls a
    // member of the target (hold the target weakly in it).
    void addTarget(UIControlEvents event, Action action);
    void removeAllTargets() { targets_.clear(); }
    void sendActionsForControlEvents(UIControlEvents event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    // The state whose look applies now.
    UIControlState state() const;

    std::string typeName() const override { return "UIControl"; }

private:
    std::vector<std::pair<UIControlEvents, Action>> targets_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
};

}  // namespace platform
