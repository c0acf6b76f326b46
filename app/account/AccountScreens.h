#pragma once
// The staff account's screens that the shell and other features open: the
// start screen, the guide, the "me" tab and the audit screen.

class NavigationRegistry;

void registerAccountScreens(NavigationRegistry& registry);
