#pragma once
// The members feature's screens that the shell and other features open: the
// home tab and the member entry screen.

class NavigationRegistry;

void registerMemberScreens(NavigationRegistry& registry);
