#include "app/members/MemberScreens.h"

#include "app/members/EnterMemberVC.h"
#include "app/members/HomePageMainVC.h"
#include "app/screens/NavigationRegistry.h"

void registerMemberScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kHomeTab, [](const ScreenArguments&) { return std::make_shared<HomePageMainVC>(); });
    registry.add(screenkey::kMemberEntry, [](const ScreenArguments& arguments) {
        auto quickLogin = arguments.find("isQuickLogin");
        return std::make_shared<EnterMemberVC>(quickLogin != arguments.end() &&
                                               quickLogin->second == platform::PlistValue(true));
    });
}
