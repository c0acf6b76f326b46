#pragma once
// The screens of the health feature that others open through the navigation
// registry: "HealthHistoryVC" with {"type": the history type 1 to 6, "name":
// the laboratory value's name, the screen's title}.

class NavigationRegistry;

void registerHealthScreens(NavigationRegistry& registry);
