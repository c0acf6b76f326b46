/*
 * Hands out the one application object and puts it, and the keyboard around it, back to the start.
 */
#include "platform/ui/UIApplication.h"

#include "platform/ui/IQKeyboardManager.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

void UIApplication::reset() {
    // Resigning runs first, while the key window and the other settings are still in place.
    if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
    UIKeyboard::setVisible(false);  // also when its text input went away without resigning
    IQKeyboardManager::sharedManager().reset();
    *this = UIApplication();
}

}  // namespace platform
