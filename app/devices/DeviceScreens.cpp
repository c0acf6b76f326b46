/*
 * Ties two screen names to factories; each factory call builds a fresh screen and ignores the
 * arguments that come with the request.
 */
#include "app/devices/DeviceScreens.h"

#include "app/devices/BloodGlucoseMeasureVC.h"
#include "app/devices/DeviceListVC.h"
#include "app/screens/NavigationRegistry.h"

void registerDeviceScreens(NavigationRegistry& registry) {
    registry.add("BloodGlucoseMeasureVC",
                 [](const ScreenArguments&) { return std::make_shared<BloodGlucoseMeasureVC>(); });
    registry.add("DeviceListVC", [](const ScreenArguments&) { return std::make_shared<DeviceListVC>(); });
}
