/*
 * Ties two screen names to factories that build a new controller on each call and ignore the
 * arguments they are given.
 */
#include "app/coupons/CouponScreens.h"

#include "app/coupons/CouponListVC.h"
#include "app/coupons/VerificationHistoryVC.h"
#include "app/screens/NavigationRegistry.h"

void registerCouponScreens(NavigationRegistry& registry) {
    registry.add("CouponListVC", [](const ScreenArguments&) { return std::make_shared<coupons::CouponListVC>(); });
    registry.add("VerificationHistoryVC",
                 [](const ScreenArguments&) { return std::make_shared<coupons::VerificationHistoryVC>(); });
}
