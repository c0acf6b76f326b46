#pragma once
// The medication screen others open: the current member's medication list
// (screenkey::kMemberDrugList, from the health profile).

class NavigationRegistry;

void registerMedicationScreens(NavigationRegistry& registry);
