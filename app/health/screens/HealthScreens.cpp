/*
 * Registers a factory under each screen name, and each call of a factory makes a new screen. The
 * history factory also applies its arguments before it returns the screen.
 */
#include "app/health/screens/HealthScreens.h"

#include "app/health/screens/HealthHistoryVC.h"
#include "app/health/screens/HealthProfileVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/util/TextConstants.h"

void registerHealthScreens(NavigationRegistry& registry) {
    registry.add("HealthProfileVC", [](const ScreenArguments&) { return std::make_shared<HealthProfileVC>(); });
    registry.add("HealthHistoryVC", [](const ScreenArguments& arguments) {
        auto screen = std::make_shared<HealthHistoryVC>();
        auto type = arguments.find("type");
        // A missing type leaves the screen's own initial value in place.
        const std::int64_t* code = type != arguments.end() ? type->second.integer() : nullptr;
        if (code) screen->type = *code;
        auto name = arguments.find("name");
        // Without a name the general history title is used.
        const std::string* title = name != arguments.end() ? name->second.string() : nullptr;
        screen->setNavTitle(title ? *title : TextConstants::healthHistory());
        return screen;
    });
}
