#pragma once
// What the coupon screens derive from the coupon records: whether a coupon
// can be used, its validity line, and a verified coupon's number as shown.

#include "app/core/models/CouponModels.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace coupons {

// The states of a coupon the member holds.
inline constexpr std::int64_t kStateHeld = 1;
inline constexpr std::int64_t kStateUsed = 2;

// Only a held coupon (state 1) whose validity has begun and not ended; an
// absent verdict counts in its favour.
bool usable(const CouponDetailModel& coupon);
// The validity lines. A date that is missing or not written "yyyy-MM-dd" is
// shown as received.
// The record's own line, on the list: "有效期：2016.3.1-2016.3.31", the days
// written "yyyy.M.d".
std::string getValidityDateDisplayContent(const CouponDetailModel& coupon);
// The detail's line: "有效期：2016-1-5-2016-3-31", the days written "yyyy-M-d".
std::string detailValidityLine(const CouponDetailModel& coupon);
// "1234-5678" for "12345678": "-" after the fourth character (UTF-8
// characters); a number shorter than four is shown unchanged.
std::string formattedCouponId(const VerificationModel& verification);

}  // namespace coupons
