/*
 * Holds the single main screen and cuts the status bar off its top, leaving the bottom edge where
 * it was.
 */
#include "platform/ui/UIScreen.h"

#include "platform/ui/UINavigationBar.h"

namespace platform {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

CGRect UIScreen::applicationFrame() const {
    const CGFloat statusBar = UINavigationBar::statusBarHeight;
    return CGRectMake(bounds_.minX(), bounds_.minY() + statusBar, bounds_.width(), bounds_.height() - statusBar);
}

}  // namespace platform
