#pragma once
// The screens of points, missions, rankings and income that others open:
// "PointVC" (with {"userId", "roleType"}: 1 the staff member, 2 a member),
// "MissionVC", "RankVC" and "SettlementVC".

class NavigationRegistry;

void registerIncomeScreens(NavigationRegistry& registry);
