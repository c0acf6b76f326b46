/*
 * Adds a factory to the registry that ignores its arguments and makes a new room list on each
 * call.
 */
#include "messaging/meetings/RoomScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/meetings/RoomListViewController.h"

void registerRoomScreens(NavigationRegistry& registry) {
    registry.add("RoomListViewController",
                 [](const ScreenArguments&) { return std::make_shared<RoomListViewController>(); });
}
