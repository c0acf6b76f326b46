#include "app/members/MemberScreens.h"

#include "app/members/EnterMemberVC.h"
#include "app/members/HomePageMainVC.h"
#include "app/members/MemberFunctionKeys.h"
#include "app/members/MemberMainVC.h"
#include "app/members/QrCodeVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/PlaceholderVC.h"
#include "app/ui/util/TextConstants.h"

namespace {

// Placeholders of the screens the member side opens until their own features
// register them (a feature that does so before this one is left alone). A
// feature that builds one of them moves its line out of here.
void registerPlaceholders(NavigationRegistry& registry) {
    struct Placeholder {
        std::string_view key;
        std::string title;
    };
    const Placeholder placeholders[] = {
        {HomePageMainVC::kCustomerServiceChatKey, TextConstants::onlineService()},
    };
    for (const Placeholder& placeholder : placeholders) {
        if (registry.contains(placeholder.key)) continue;
        registry.add(placeholder.key, [title = placeholder.title](const ScreenArguments&) {
            return std::make_shared<PlaceholderVC>(title, false);
        });
    }
}

}  // namespace

void registerMemberScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kHomeTab, [](const ScreenArguments&) { return std::make_shared<HomePageMainVC>(); });
    registry.add(screenkey::kMemberEntry, [](const ScreenArguments& arguments) {
        auto quickLogin = arguments.find("isQuickLogin");
        return std::make_shared<EnterMemberVC>(quickLogin != arguments.end() &&
                                               quickLogin->second == platform::PlistValue(true));
    });
    registry.add(screenkey::kQrCard, [](const ScreenArguments&) { return std::make_shared<QrCodeVC>(); });
    registry.add(screenkey::kMemberHome, [](const ScreenArguments& arguments) {
        auto home = std::make_shared<MemberMainVC>();
        if (auto name = arguments.find("memberUserName"); name != arguments.end() && name->second.string())
            home->memberUserName = *name->second.string();
        return home;
    });
    registerPlaceholders(registry);
}
