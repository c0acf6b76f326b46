/*
 * Connects screen names to functions that create the controllers, so that other code can open a
 * screen by name without including its header. Nothing is built at registration; each call of a
 * function makes a new controller. Two of the screens use the arguments passed by the opener, the
 * others ignore them.
 */
#include "messaging/console/ConsoleScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/console/ContactDetailViewController.h"
#include "messaging/console/ContactListViewController.h"
#include "messaging/console/LoginViewController.h"
#include "messaging/console/PersonInfoViewController.h"
#include "messaging/console/SessionViewController.h"
#include "messaging/console/SettingViewController.h"

void registerConsoleScreens(NavigationRegistry& registry) {
    registry.add("LoginViewController", [](const ScreenArguments&) { return std::make_shared<LoginViewController>(); });
    registry.add("SessionViewController",
                 [](const ScreenArguments&) { return std::make_shared<SessionViewController>(); });
    registry.add("ContactListViewController",
                 [](const ScreenArguments&) { return std::make_shared<ContactListViewController>(); });
    // The arguments are passed on whole; the controller picks out its own entries.
    registry.add("ContactDetailViewController", [](const ScreenArguments& arguments) {
        return std::make_shared<ContactDetailViewController>(arguments);
    });
    registry.add("SettingViewController", [](const ScreenArguments& arguments) {
        // A userName that is absent or yields no string becomes an empty name, so the screen still
        // opens.
        auto userName = arguments.find("userName");
        const std::string* name = userName == arguments.end() ? nullptr : userName->second.string();
        return std::make_shared<SettingViewController>(name ? *name : "");
    });
    registry.add("PersonInfoViewController",
                 [](const ScreenArguments&) { return std::make_shared<PersonInfoViewController>(); });
}
