/*
 * Changes the on state; toggle respects isEnabled and sends value-changed, setOn does neither.
 */
#include "platform/ui/UISwitch.h"

namespace platform {

void UISwitch::setOn(bool on, bool) { on_ = on; }

void UISwitch::toggle() {
    if (!isEnabled()) return;
    on_ = !on_;
    sendActionsForControlEvents(UIControlEvents::ValueChanged);
}

}  // namespace platform
