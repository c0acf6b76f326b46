/*
 * Fills the registry with one factory per screen key; registering builds no screen, as each lambda
 * makes or fetches its screen when it is called. Arguments arrive as a key-to-value map, and the
 * factories that read it accept a missing or mistyped value.
 */
#include "app/members/MemberScreens.h"

#include "app/members/EnterMemberVC.h"
#include "app/members/HomePageMainVC.h"
#include "app/members/MemberFunctionKeys.h"
#include "app/members/MemberMainVC.h"
#include "app/members/QrCodeVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/services/CustomerServiceChat.h"

void registerMemberScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kHomeTab, [](const ScreenArguments&) { return std::make_shared<HomePageMainVC>(); });
    registry.add(screenkey::kMemberEntry, [](const ScreenArguments& arguments) {
        auto quickLogin = arguments.find("isQuickLogin");
        // A missing argument, or a value other than boolean true, gives the ordinary entry; the
        // end() test comes first because the iterator is dereferenced after it.
        return std::make_shared<EnterMemberVC>(quickLogin != arguments.end() &&
                                               quickLogin->second == platform::PlistValue(true));
    });
    registry.add(screenkey::kQrCard, [](const ScreenArguments&) { return std::make_shared<QrCodeVC>(); });
    registry.add(screenkey::kMemberHome, [](const ScreenArguments& arguments) {
        auto home = std::make_shared<MemberMainVC>();
        // Without a string here memberUserName stays unset.
        if (auto name = arguments.find("memberUserName"); name != arguments.end() && name->second.string())
            home->memberUserName = *name->second.string();
        return home;
    });
    // "小薇在线" opens the customer-service package's conversation.
    registry.add(HomePageMainVC::kCustomerServiceChatKey,
                 [](const ScreenArguments&) { return CustomerServiceChat::sharedInstance()->chatViewController(); });
}
