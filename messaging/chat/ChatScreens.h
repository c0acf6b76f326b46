#pragma once
// The conversation screen in the navigation registry.

class NavigationRegistry;

void registerChatScreens(NavigationRegistry& registry);
