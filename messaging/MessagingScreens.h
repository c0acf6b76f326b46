#pragma once
// The messaging feature's part of the start-up: the members-and-messages tab
// and the delegate of the IM facade that the sign-in installs.

class NavigationRegistry;

void registerMessagingScreens(NavigationRegistry& registry);
