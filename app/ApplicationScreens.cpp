/*
 * Passes the one shared NavigationRegistry through each feature's registration function in turn,
 * so later screen lookups by key find their factories.
 */
#include "app/ApplicationScreens.h"

#include "app/account/AccountPlaceholders.h"
#include "app/account/AccountScreens.h"
#include "app/devices/DeviceScreens.h"
#include "app/learning/LearningScreens.h"
#include "app/members/MemberScreens.h"
#include "app/screens/NavigationRegistry.h"
#include "messaging/MessagingScreens.h"

void registerApplicationScreens() {
    NavigationRegistry& registry = NavigationRegistry::shared();
    registerAccountScreens(registry);
    registerMemberScreens(registry);
    registerDeviceScreens(registry);
    registerLearningScreens(registry);
    registerMessagingScreens(registry);
    // Has to stay last: it fills only keys the registry does not contain yet, so it must see what
    // the features have added.
    registerAccountPlaceholders(registry);
}
