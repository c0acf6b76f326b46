#pragma once
// The coupon screens others open: the member's coupons ("CouponListVC", from
// the member home) and the staff member's verification history
// ("VerificationHistoryVC", from the "me" tab).

class NavigationRegistry;

void registerCouponScreens(NavigationRegistry& registry);
