/*
 * Registers a factory under the list's screen key; each call of it makes a fresh screen.
 */
#include "app/medication/MedicationScreens.h"

#include "app/medication/MemberDrugListVC.h"
#include "app/screens/NavigationRegistry.h"

void registerMedicationScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kMemberDrugList,
                 [](const ScreenArguments&) { return std::make_shared<medication::MemberDrugListVC>(); });
}
