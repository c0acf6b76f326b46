#pragma once
// Models of coupons: a coupon on offer, a coupon a member holds, and one
// verified coupon of the verification history.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CouponModel {
    std::optional<std::string> couponName;
    std::optional<std::string> couponImgUrl;
    std::optional<std::string> couponLibId;  // the coupon template's id
    std::optional<std::string> couponDesc;
    std::optional<std::string> storeId;
    std::optional<int64_t> rank;
    std::optional<double> rate;

    bool operator==(const CouponModel&) const = default;
};

struct CouponDetailModel {
    std::optional<std::string> couponName;
    std::optional<std::string> couponImgUrl;
    std::optional<std::string> couponLibId;
    std::optional<std::string> couponId;
    std::optional<std::string> couponDesc;
    std::optional<std::string> storeId;
    std::optional<std::string> userId;
    std::optional<int64_t> state;
    std::optional<std::string> validityFromDate;
    std::optional<std::string> validityToDate;
    std::optional<std::string> detailUrl;
    std::optional<std::string> productUrl;
    std::optional<std::string> storeName;
    std::optional<bool> afterValidityFromDate;  // the validity has begun
    std::optional<bool> expired;

    // The states of a coupon the member holds.
    static constexpr std::int64_t kStateHeld = 1;
    static constexpr std::int64_t kStateUsed = 2;

    // Only a held coupon (state 1) whose validity has begun and not ended; an
    // absent verdict counts in its favour.
    bool usable() const;
    // The validity line of the list: "有效期：2016.3.1-2016.3.31", the days
    // written "yyyy.M.d".
    std::string getValidityDateDisplayContent() const;
    // "有效期：", the first day, "-", the last day, the days rewritten from
    // "yyyy-MM-dd" to the format; a day that is missing or not written
    // "yyyy-MM-dd" is shown as received.
    std::string validityText(std::string_view dayFormat) const;

    bool operator==(const CouponDetailModel&) const = default;
};

struct VerificationModel {
    std::optional<std::string> couponLibId;
    std::optional<std::string> couponName;
    std::optional<std::string> couponId;
    std::optional<std::string> receiptImgUrl;
    std::optional<std::string> createDate;
    std::optional<std::string> transactionSn;
    std::optional<std::string> branchStoreName;
    std::optional<std::string> userName;
    std::optional<std::string> employeeRealName;

    // "1234-5678" for "12345678": "-" after the fourth character (UTF-8
    // characters); a number shorter than four is shown unchanged.
    std::string formattedCouponId() const;

    bool operator==(const VerificationModel&) const = default;
};
