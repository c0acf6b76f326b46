#pragma once
// A view that sends actions for events: buttons, fields, switches, pickers.

#include "platform/ui/UIView.h"

#include <functional>
#include <vector>

namespace platform {

enum class UIControlEvents {
    TouchDown,
    TouchDragInside,
    TouchDragOutside,
    TouchDragEnter,
    TouchDragExit,
    TouchUpInside,
    TouchUpOutside,
    TouchCancel,
    ValueChanged,
    EditingDidBegin,
    EditingChanged,
    EditingDidEnd
};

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

    // Touch tracking, as on the phone: a finger down on an enabled control
    // highlights it and sends touch-down; moving sends drag-inside or
    // drag-outside (drag-exit and drag-enter as it crosses the edge), the
    // highlight following the finger; lifting inside is a tap, lifting
    // outside sends touch-up-outside, and a cancel sends touch-cancel.
    void touchesBegan(const UITouchSet& touches) override;
    void touchesMoved(const UITouchSet& touches) override;
    void touchesEnded(const UITouchSet& touches) override;
    void touchesCancelled(const UITouchSet& touches) override;

    std::string typeName() const override { return "UIControl"; }

protected:
    // A finger lifted inside the control at the location (own coordinates).
    // The default sends touch-up-inside; fields take the focus, switches
    // flip, segmented controls select the segment under the finger.
    virtual void tapped(CGPoint location);

private:
    bool isInside(const UITouchSet& touches) const;

    bool tracking_ = false;
    bool trackingInside_ = false;
    std::vector<std::pair<UIControlEvents, Action>> targets_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
};

}  // namespace platform
