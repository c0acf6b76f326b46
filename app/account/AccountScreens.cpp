/*
 * Binds each account screen's key to a factory in the registry. The factories ignore the
 * navigation arguments and build a new screen on every call, so no state is carried over from an
 * earlier visit through them.
 */
#include "app/account/AccountScreens.h"

#include "app/account/AuditInfoVC.h"
#include "app/account/EmployeeListVC.h"
#include "app/account/GuideVC.h"
#include "app/account/MeMainVC.h"
#include "app/account/PersonalInfoVC.h"
#include "app/account/RootVC.h"
#include "app/screens/NavigationRegistry.h"

void registerAccountScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kStart, [](const ScreenArguments&) { return std::make_shared<RootVC>(); });
    registry.add(screenkey::kGuide, [](const ScreenArguments&) { return std::make_shared<GuideVC>(); });
    registry.add(screenkey::kMeTab, [](const ScreenArguments&) { return std::make_shared<MeMainVC>(); });
    registry.add(screenkey::kAuditInfo, [](const ScreenArguments&) { return std::make_shared<AuditInfoVC>(); });
    registry.add(screenkey::kEmployeeList, [](const ScreenArguments&) { return std::make_shared<EmployeeListVC>(); });
    // This key is a plain string, not a screenkey constant, so the compiler cannot catch a
    // different spelling where the screen is opened.
    registry.add("PersonalInfoVC", [](const ScreenArguments&) { return std::make_shared<PersonalInfoVC>(); });
}
