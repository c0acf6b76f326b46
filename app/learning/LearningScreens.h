#pragma once
// The learning feature's screens that the shell opens: the knowledge tab.

class NavigationRegistry;

void registerLearningScreens(NavigationRegistry& registry);
