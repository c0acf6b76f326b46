/*
 * Runs the launch from top to bottom: shared appearance and services first, then the root screen,
 * then the request for notifications. The root screen depends on the IM console switch and,
 * without it, on a stored flag. The window and the console switch must be set beforehand, since
 * the launch uses both and creates neither. A device token arrives later through a callback and is
 * handed on to the IM device.
 */
#include "app/screens/AppDelegate.h"

#include "app/core/BuildSettings.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/ScreenFeedback.h"
#include "app/services/CommunityService.h"
#include "app/services/CustomerServiceChat.h"
#include "clientlib/RVDevice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ui/IQKeyboardManager.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

bool AppDelegate::didFinishLaunchingWithOptions(platform::UIApplication& application,
                                                const std::optional<platform::PlistValue::Dictionary>& launchOptions) {
    ScreenFeedback::install();
    // Every navigation bar made from now on: no line under it, the clear
    // background "None" (screens and tabs set their own). The IM console is
    // the messaging side's own demonstration, with its own coloured bars.
    if (!startsIMConsole_) {
        // These defaults must be in place before the navigation controllers are created further
        // down, otherwise the first screen's bar would miss them.
        auto& bars = platform::UINavigationBar::appearance();
        bars.shadowImage = std::make_shared<platform::UIImage>();
        bars.setBackgroundImage(platform::UIImage::imageNamed("None"), platform::UIBarMetrics::Default);
    }
    application.setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    CustomerServiceChat::sharedInstance()->initWithAppKey(CUSTOMER_SERVICE_APP_KEY());
    auto community = CommunityService::sharedInstance();
    // Both keys are set before the message manager starts, which also gets the launch options.
    community->setAppKey(COMMUNITY_APP_KEY());
    community->setMessageManagerAppKey(COMMUNITY_APP_KEY());
    community->startMessageManager(launchOptions);
    auto& keyboard = platform::IQKeyboardManager::sharedManager();
    keyboard.enable = true;
    keyboard.shouldResignOnTouchOutside = true;
    keyboard.shouldToolbarUsesTextFieldTintColor = false;
    keyboard.enableAutoToolbar = false;

    auto& defaults = platform::NSUserDefaults::standardUserDefaults();
    const NavigationRegistry& screens = NavigationRegistry::shared();
    if (startsIMConsole_) {
        // The console is tested before the flag, so a console start neither reads nor writes it,
        // and the guide still appears on the next ordinary launch.
        window_->setRootViewController(
            std::make_shared<platform::UINavigationController>(screens.make(kIMConsoleLogin)));
    } else if (defaults.boolForKey(kFirstLaunchKey)) {
        // A flag never stored reads as false, so true here means that an earlier launch has
        // already shown the guide.
        window_->setRootViewController(
            std::make_shared<platform::UINavigationController>(screens.make(screenkey::kStart)));
    } else {
        // Stored before the guide is even shown: leaving the app halfway through the guide still
        // leads to the start screen next time. The guide becomes the root without a navigation
        // controller around it.
        defaults.setBool(true, kFirstLaunchKey);
        window_->setRootViewController(screens.make(screenkey::kGuide));
    }

    application.registerUserNotificationSettings(PushRegistration::kUserNotificationTypes);
    // The callback may outlive this delegate, so it holds only a weak reference; once the delegate
    // is gone, a token is dropped.
    std::weak_ptr<AppDelegate> weakSelf = selfAs<AppDelegate>();
    PushRegistration::registerForRemoteNotifications([weakSelf](const PushRegistration::DeviceToken& token) {
        if (auto self = weakSelf.lock())
            self->didRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication::sharedApplication(), token);
    });
    return true;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication&,
                                                                   const PushRegistration::DeviceToken& token) {
    // Without an IM device the token goes no further than the log.
    if (auto device = RVDevice::sharedInstance()) device->didRegisterForRemoteNotificationsWithDeviceToken(token);
    platform::Log::info("DEVICE TOKEN = " + PushRegistration::description(token));
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(platform::UIApplication&,
                                                                   const RegistrationError& error) {
    platform::Log::info(std::to_string(error.code));
    // Both branches only log. The launch has already chosen its screen by its own rules, so a
    // failed registration changes nothing the user sees.
    if (error.code == 3010) {
        platform::Log::info("Push notifications are not supported in the iOS Simulator.");
    } else {
        platform::Log::info("application:didFailToRegisterForRemoteNotificationsWithError: " + error.description + " ");
    }
}
