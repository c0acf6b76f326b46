/*
 * Registers a factory for each group screen under the name the rest of the app asks for. A factory
 * runs when its screen is requested and makes a new controller each time; only the details screen
 * reads its arguments.
 */
#include "messaging/groups/GroupScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/groups/CreateGroupViewController.h"
#include "messaging/groups/DetailsViewController.h"
#include "messaging/groups/GroupListViewController.h"
#include "messaging/groups/GroupNoticeViewController.h"
#include "messaging/groups/SearchModeViewController.h"

void registerGroupScreens(NavigationRegistry& registry) {
    registry.add("DetailsViewController", [](const ScreenArguments& arguments) {
        auto screen = std::make_shared<DetailsViewController>();
        auto id = arguments.find("groupId");
        // The id is optional: when it is absent or not a text, the screen is still returned, just
        // without a group set.
        if (id != arguments.end() && id->second.string()) screen->setGroupId(*id->second.string());
        return screen;
    });
    registry.add("GroupListViewController",
                 [](const ScreenArguments&) { return std::make_shared<GroupListViewController>(); });
    registry.add("SearchModeViewController",
                 [](const ScreenArguments&) { return std::make_shared<SearchModeViewController>(); });
    registry.add("CreateGroupViewController",
                 [](const ScreenArguments&) { return std::make_shared<CreateGroupViewController>(); });
    registry.add("GroupNoticeViewController",
                 [](const ScreenArguments&) { return std::make_shared<GroupNoticeViewController>(); });
}
