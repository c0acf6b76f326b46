#pragma once
// The intercom screens in the navigation registry:
// "InterphoneViewController" {} (the intercom list) and
// "IntercomingViewController" {"interphoneId": text} (a room already
// entered; leaving it returns one screen).

class NavigationRegistry;

void registerIntercomScreens(NavigationRegistry& registry);
