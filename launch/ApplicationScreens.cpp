/*
 * Passes the one shared NavigationRegistry to each feature's registration function in turn, so the
 * features fill in their own screens and this code needs to know only their entry points.
 */
#include "launch/ApplicationScreens.h"

#include "app/account/AccountScreens.h"
#include "app/coupons/CouponScreens.h"
#include "app/devices/DeviceScreens.h"
#include "app/health/screens/HealthScreens.h"
#include "app/income/IncomeScreens.h"
#include "app/learning/LearningScreens.h"
#include "app/medication/MedicationScreens.h"
#include "app/members/MemberScreens.h"
#include "app/records/RecordScreens.h"
#include "app/screens/NavigationRegistry.h"
#include "messaging/MessagingScreens.h"

void registerApplicationScreens() {
    NavigationRegistry& registry = NavigationRegistry::shared();
    // A new feature joins with its header above and a call in this list.
    registerAccountScreens(registry);
    registerMemberScreens(registry);
    registerDeviceScreens(registry);
    registerCouponScreens(registry);
    registerMedicationScreens(registry);
    registerHealthScreens(registry);
    registerIncomeScreens(registry);
    registerLearningScreens(registry);
    registerRecordScreens(registry);
    registerMessagingScreens(registry);
}
