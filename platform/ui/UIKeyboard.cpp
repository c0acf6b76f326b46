/*
 * Keeps one process-wide flag for the keyboard and turns a change of it into two notifications
 * posted before setVisible returns and two queued on the main loop. Frames are worked out from the
 * main screen's bounds at the time of the call.
 */
#include "platform/ui/UIKeyboard.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIScreen.h"

namespace platform {

namespace {
bool visibleNow = false;
}  // namespace

bool UIKeyboard::isVisible() { return visibleNow; }

CGRect UIKeyboard::frame(bool visible) {
    CGRect screen = UIScreen::mainScreen().bounds();
    // On a screen 568 high, the top edge is 352 when up and 568, just below the screen, when down.
    return CGRectMake(0, visible ? screen.height() - height : screen.height(), screen.width(), height);
}

void UIKeyboard::setVisible(bool visible) {
    if (visible == visibleNow) return;
    // Set before posting, so an observer that reads isVisible already gets the new state.
    visibleNow = visible;
    NotificationUserInfo info{{UIKeyboardFrameBeginUserInfoKey, frame(!visible)},
                              {UIKeyboardFrameEndUserInfoKey, frame(visible)},
                              {UIKeyboardAnimationDurationUserInfoKey, animationDuration}};
    auto& center = NSNotificationCenter::defaultCenter();
    center.postNotificationName(UIKeyboardWillChangeFrameNotification, {}, info);
    center.postNotificationName(visible ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification, {}, info);
    // Captured by copy, because the locals are gone when the main loop runs this.
    MainLoop::shared().post([visible, info] {
        auto& center = NSNotificationCenter::defaultCenter();
        center.postNotificationName(UIKeyboardDidChangeFrameNotification, {}, info);
        center.postNotificationName(visible ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, {}, info);
    });
}

}  // namespace platform
