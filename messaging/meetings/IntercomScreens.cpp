/*
 * Registers the factories that build the two intercom screens by name, handing the room screen its
 * id before its view is built.
 */
#include "messaging/meetings/IntercomScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/meetings/IntercomingViewController.h"
#include "messaging/meetings/InterphoneViewController.h"

void registerIntercomScreens(NavigationRegistry& registry) {
    registry.add("InterphoneViewController",
                 [](const ScreenArguments&) { return std::make_shared<InterphoneViewController>(); });
    registry.add("IntercomingViewController", [](const ScreenArguments& arguments) {
        auto room = std::make_shared<IntercomingViewController>();
        auto id = arguments.find("interphoneId");
        // A missing or non-text id leaves the room's id unset.
        if (id != arguments.end() && id->second.string()) room->setCurInterphoneId(*id->second.string());
        // Leaves "退出" as the way out, which also exits the meeting.
        room->navigationItem().hidesBackButton = true;
        return room;
    });
}
