#pragma once
// Models of coupons: a coupon on offer, a coupon a member holds, and one
// verified coupon of the verification history.

#include <cstdint>
#include <optional>
#include <string>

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

    bool operator==(const VerificationModel&) const = default;
};
