/*
 * Launches the delegate in a new window, which is made key and handed to the delegate before the
 * launch call, so the launch finds it there.
 */
#include "tests/support/app/ApplicationLaunch.h"

#include "platform/ui/UIApplication.h"

namespace testsupport {

LaunchedApplication launchApplication() {
    LaunchedApplication launched{std::make_shared<platform::UIWindow>(), std::make_shared<AppDelegate>()};
    launched.window->makeKeyAndVisible();
    launched.delegate->setWindow(launched.window);
    launched.delegate->didFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), std::nullopt);
    return launched;
}

}  // namespace testsupport
