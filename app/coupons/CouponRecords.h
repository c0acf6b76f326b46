#pragma once
// What the coupon screens derive from the coupon records: whether a coupon
// can be used, its validity line, and a verified coupon's number as shown.

#include "app/core/models/CouponModels.h"

#include <string>
#include <string_view>

namespace coupons {

// Only a held coupon (state 1) whose validity has begun and not ended; an
// absent verdict counts in its favour.
bool usable(const CouponDetailModel& coupon);
// "有效期：2016.3.1-2016.3.31": the days written "yyyy.M.d" (the list).
std::string getValidityDateDisplayContent(const CouponDetailModel& coupon);
// The same line with the days in another pattern ("yyyy-M-d" on the detail).
// A date that is missing or not written "yyyy-MM-dd" is shown as received.
std::string validityLine(const CouponDetailModel& coupon, std::string_view dayFormat);
// "1234-5678" for "12345678": "-" after the fourth character (UTF-8
// characters); a number shorter than four is shown unchanged.
std::string formattedCouponId(const VerificationModel& verification);

}  // namespace coupons
