#include "messaging/MessagingScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/HomeViewController.h"
#include "messaging/chat/ChatScreens.h"

void registerMessagingScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kMembersTab, [](const ScreenArguments&) { return std::make_shared<HomeViewController>(); });
    registerChatScreens(registry);
    registry.setIMDelegate(DeviceDelegateHelper::sharedInstance());
}
