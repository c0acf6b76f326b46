#include "app/account/AccountScreens.h"

#include "app/account/AccountPlaceholders.h"
#include "app/account/GuideVC.h"
#include "app/account/RootVC.h"
#include "app/screens/NavigationRegistry.h"

void registerAccountScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kStart, [](const ScreenArguments&) { return std::make_shared<RootVC>(); });
    registry.add(screenkey::kGuide, [](const ScreenArguments&) { return std::make_shared<GuideVC>(); });
    registry.add(screenkey::kMeTab, [](const ScreenArguments&) { return std::make_shared<MeMainVC>(); });
    registry.add(screenkey::kAuditInfo, [](const ScreenArguments&) { return std::make_shared<AuditInfoVC>(); });
}
