#pragma once
// The measuring-device screens that others open: the glucose measuring
// screen and the device list (from the member home).

class NavigationRegistry;

void registerDeviceScreens(NavigationRegistry& registry);
