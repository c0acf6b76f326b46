#pragma once
// The screens of the health feature that others open through the navigation
// registry: "HealthProfileVC" (the current member's health profile) and
// "HealthHistoryVC" with {"type": the history type 1 to 6, "name": the
// laboratory value's name, the screen's title}. The profile opens the
// member's medication list, which the medication feature registers under
// screenkey::kMemberDrugList.

class NavigationRegistry;

void registerHealthScreens(NavigationRegistry& registry);
