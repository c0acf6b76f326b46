/*
 * Turns coupon data into display text and decides whether a held coupon can be used. The validity
 * line formats each of its two days on its own, so one unreadable day does not spoil the other.
 */
#include "app/core/models/CouponModels.h"

#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

namespace {

constexpr std::string_view kServerDay = "yyyy-MM-dd";

// An empty conversion result falls back to the received text: with "yyyy.M.d", "2016-03-01" gives
// "2016.3.1", while a missing day gives an empty text.
std::string dayText(const std::optional<std::string>& day, std::string_view dayFormat) {
    const std::string received = day.value_or("");
    const std::string converted = DateUtils::convertFormat(received, kServerDay, dayFormat);
    return converted.empty() ? received : converted;
}

// The byte length of the first `count` UTF-8 characters of the text, or npos
// when it has fewer. A stray continuation byte counts as a character.
std::size_t prefixBytes(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t character = 0; character < count; ++character) {
        if (at >= text.size()) return std::string::npos;
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

}  // namespace

bool CouponDetailModel::usable() const {
    // Comparing the optionals with != lets an absent verdict pass, while an absent state fails the
    // == test.
    return state == kStateHeld && afterValidityFromDate != false && expired != true;
}

std::string CouponDetailModel::getValidityDateDisplayContent() const { return validityText("yyyy.M.d"); }

std::string CouponDetailModel::validityText(std::string_view dayFormat) const {
    return TextConstants::validity() + "：" + dayText(validityFromDate, dayFormat) + "-" +
           dayText(validityToDate, dayFormat);
}

std::string VerificationModel::formattedCouponId() const {
    const std::string number = couponId.value_or("");
    const std::size_t split = prefixBytes(number, 4);
    // Exactly four characters still split, so "1234" becomes "1234-".
    if (split == std::string::npos) return number;
    return number.substr(0, split) + "-" + number.substr(split);
}
