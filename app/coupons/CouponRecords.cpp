/*
 * Turns coupon records into display text and a yes or no on use, without changing the records.
 * Both validity lines share one helper and differ in the day format they pass.
 */
#include "app/coupons/CouponRecords.h"

#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

namespace coupons {

namespace {

constexpr std::string_view kServerDay = "yyyy-MM-dd";

std::string dayText(const std::optional<std::string>& day, std::string_view dayFormat) {
    const std::string received = day.value_or("");
    const std::string converted = DateUtils::convertFormat(received, kServerDay, dayFormat);
    // An empty conversion result means the day could not be rewritten, so the received text is
    // used.
    return converted.empty() ? received : converted;
}

std::string validityLine(const CouponDetailModel& coupon, std::string_view dayFormat) {
    return TextConstants::validity() + "：" + dayText(coupon.validityFromDate, dayFormat) + "-" +
           dayText(coupon.validityToDate, dayFormat);
}

// The byte length of the first `count` UTF-8 characters of the text, or npos
// when it has fewer. A stray continuation byte counts as a character.
std::size_t prefixBytes(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t character = 0; character < count; ++character) {
        if (at >= text.size()) return std::string::npos;
        // Steps over the lead byte, then over bytes of the form 10xxxxxx. For "é1234" the position
        // moves from 0 to 2, 3, 4 and 5, so four characters give 5 bytes.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

}  // namespace

bool usable(const CouponDetailModel& coupon) {
    // An absent verdict differs from both true and false, so these != tests let it pass.
    return coupon.state == kStateHeld && coupon.afterValidityFromDate != false && coupon.expired != true;
}

std::string getValidityDateDisplayContent(const CouponDetailModel& coupon) { return validityLine(coupon, "yyyy.M.d"); }

std::string detailValidityLine(const CouponDetailModel& coupon) { return validityLine(coupon, "yyyy-M-d"); }

std::string formattedCouponId(const VerificationModel& verification) {
    const std::string number = verification.couponId.value_or("");
    const std::size_t split = prefixBytes(number, 4);
    // Exactly four characters do not stop here: "1234" becomes "1234-".
    if (split == std::string::npos) return number;
    return number.substr(0, split) + "-" + number.substr(split);
}

}  // namespace coupons
