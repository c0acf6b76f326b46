#pragma once
// The coupon requests of the current member (MemberInfo's member user id) at
// the signed-in staff member's branch store:
//   GET  /coupons/user/coupon/rank?branchStoreId=&userId=&rank=&measureType=   the offer at a rank
//   POST /coupons/user/coupon                                                 save (userId, couponLibId)
//   GET  /coupons/user/couponDetails/couponDetail?couponLibId=&userId=&couponId=   one coupon
//   POST /coupons/user/coupon/usage                                           use it against a sale
//   GET  /coupons/user/couponDetails?storeId=&userId=&currentPage=&size=      a page of coupons
// Each reply goes to the business logic that sent the request (held
// weakly), so the pop-up and the list asking at once never receive each
// other's replies.

#include "app/core/BaseEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/RequestFailureDelegate.h"
#include "app/core/models/CouponModels.h"
#include "app/core/models/ModelList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace coupons {

class CouponEngineDelegate : public RequestFailureDelegate {
public:
    virtual void getCouponFinished(const std::shared_ptr<CouponModel>& coupon, std::int64_t couponCount) = 0;
    virtual void saveCouponFinished(const PublicResponseParams& reply) = 0;
    virtual void getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& coupon) = 0;
    virtual void useCouponFinished(const PublicResponseParams& reply) = 0;
    virtual void listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) = 0;
};

class CouponEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;
    using Requester = std::weak_ptr<CouponEngineDelegate>;

    static const std::shared_ptr<CouponEngine>& sharedInstance();

    void getCoupon(std::int64_t rank, std::int64_t measureType, Requester requester);
    void saveCoupon(const std::string& couponLibId, Requester requester);
    void getCouponDetail(const std::string& couponLibId, const std::string& couponId, Requester requester);
    void useCoupon(const std::string& couponLibId, const std::string& couponId, const std::string& transactionSn,
                   const std::string& receiptImgUrl, Requester requester);
    void listCouponDetail(std::int64_t currentPage, std::int64_t size, Requester requester);
};

}  // namespace coupons
