#pragma once
// The application delegate. When launching finishes it gives the REST engines
// their feedback on screen (ScreenFeedback), sets the look of every
// navigation bar made afterwards, makes the status bar light,
// starts the outside services (customer-service chat, community feed service
// and its message manager), chooses the first screen (the guide on the very
// first launch, the start screen inside a navigation controller afterwards;
// both from the navigation registry) and registers for notifications; the
// device token it then receives goes to the IM facade. The window exists
// before the launch.

#include "app/screens/PushRegistration.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIWindow.h"

#include <memory>
#include <optional>
#include <string>

class AppDelegate : public platform::UIResponder {
public:
    // A failed registration as the platform reports it.
    struct RegistrationError {
        long code = 0;
        std::string description;
    };

    std::shared_ptr<platform::UIWindow> window() const { return window_; }
    void setWindow(std::shared_ptr<platform::UIWindow> window) { window_ = std::move(window); }
    // Starts with the IM console's login (registry key kIMConsoleLogin) in a
    // navigation controller instead of the start screen or the guide.
    void setStartsIMConsole(bool console) { startsIMConsole_ = console; }
    static constexpr const char* kIMConsoleLogin = "LoginViewController";

    // The launch sequence; true in every case.
    bool didFinishLaunchingWithOptions(platform::UIApplication& application,
                                       const std::optional<platform::PlistValue::Dictionary>& launchOptions);
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& application,
                                                          const PushRegistration::DeviceToken& token);
    void didFailToRegisterForRemoteNotificationsWithError(platform::UIApplication& application,
                                                          const RegistrationError& error);

    // The user-defaults flag set at the end of the first launch.
    static constexpr const char* kFirstLaunchKey = "firstLaunch";

private:
    std::shared_ptr<platform::UIWindow> window_;
    bool startsIMConsole_ = false;
};
