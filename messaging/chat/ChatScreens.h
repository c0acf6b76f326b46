#pragma once
// The conversation screen in the navigation registry, and placeholders of
// the call and meeting screens it opens until their own issue builds them.

class NavigationRegistry;

void registerChatScreens(NavigationRegistry& registry);
