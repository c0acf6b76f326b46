/*
 * Ties the two screen names to factories; each factory call makes a new screen and ignores the
 * arguments it is given.
 */
#include "app/records/RecordScreens.h"

#include "app/records/MemberTagVC.h"
#include "app/records/ServiceRecordVC.h"
#include "app/screens/NavigationRegistry.h"

void registerRecordScreens(NavigationRegistry& registry) {
    registry.add("ServiceRecordVC", [](const ScreenArguments&) { return std::make_shared<ServiceRecordVC>(); });
    registry.add("MemberTagVC", [](const ScreenArguments&) { return std::make_shared<MemberTagVC>(); });
}
