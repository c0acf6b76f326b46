#pragma once
// The staff account's screens that the shell and other features open: the
// start screen, the guide, the "me" tab, the audit screen, the personal
// information and the employee list.

class NavigationRegistry;

void registerAccountScreens(NavigationRegistry& registry);
