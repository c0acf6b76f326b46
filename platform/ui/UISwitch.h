#pragma once
// An on/off switch; a tap flips it and sends value-changed.

#include "platform/ui/UIControl.h"

namespace platform {

class UISwitch : public UIControl {
public:
    UISwitch() : UIControl(CGRectMake(0, 0, 51, 31)) {}

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::shared_ptr<UIColor> onTintColor;

    // A user's tap.
    void toggle();

    CGSize intrinsicContentSize() const override { return {51, 31}; }
    std::string screenKind() const override { return "switch"; }
    std::string screenText() const override { return on_ ? "on" : "off"; }
    std::string typeName() const override { return "UISwitch"; }

protected:
    void tapped(CGPoint) override { toggle(); }

private:
    bool on_ = false;
};

}  // namespace platform
