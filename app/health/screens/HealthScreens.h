#pragma once
// The screens of the health feature that others open through the navigation
// registry: "HealthProfileVC" (the current member's health profile) and
// "HealthHistoryVC" with {"type": the history type 1 to 6, "name": the
// laboratory value's name, the screen's title}. The profile opens the
// member's medication list under screenkey::kMemberDrugList; until the
// medication feature registers it, a placeholder titled "用药信息" stands in.

class NavigationRegistry;

void registerHealthScreens(NavigationRegistry& registry);
