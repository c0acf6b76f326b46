#pragma once
// The voice meeting room screens in the navigation registry:
// "RoomListViewController" (no arguments), the list from which rooms are
// created, entered and managed.

class NavigationRegistry;

void registerRoomScreens(NavigationRegistry& registry);
