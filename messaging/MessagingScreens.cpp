#include "messaging/MessagingScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/home/HomeViewController.h"

void registerMessagingScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kMembersTab, [](const ScreenArguments&) { return std::make_shared<HomeViewController>(); });
    registry.setIMDelegate(DeviceDelegateHelper::sharedInstance());
}
