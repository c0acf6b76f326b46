/*
 * Registers the functions that build three screens from navigation arguments. The free-call screen
 * needs a member dictionary and is refused without one; the other two ignore their arguments.
 */
#include "messaging/calls/CallBackScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/calls/CallUserVC.h"
#include "messaging/calls/MeetingVC.h"
#include "messaging/groups/GroupUserVC.h"
#include "platform/foundation/Log.h"

void registerCallBackScreens(NavigationRegistry& registry) {
    // The return type is spelled out because the body returns both nullptr and a shared pointer,
    // from which no single type can be deduced.
    registry.add("CallUserVC", [](const ScreenArguments& arguments) -> std::shared_ptr<platform::UIViewController> {
        auto member = arguments.find("member");
        // Catches a missing key as well as a value that is not a dictionary.
        if (member == arguments.end() || !member->second.dictionary()) {
            platform::Log::error("CallUserVC: no member to call");
            return nullptr;
        }
        return CallUserVC::initWithData(*member->second.dictionary());
    });
    registry.add("MeetingVC", [](const ScreenArguments&) { return std::make_shared<MeetingVC>(); });
    registry.add("GroupUserVC", [](const ScreenArguments&) { return std::make_shared<GroupUserVC>(); });
}
