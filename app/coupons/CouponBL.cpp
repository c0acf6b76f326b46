/*
 * Passes coupon calls in two directions: a screen's request goes to the shared engine with this
 * object as the requester, and the engine's callback goes on to the screen's delegate. No reply is
 * stored on the way, so one that finds no delegate is lost.
 */
#include "app/coupons/CouponBL.h"

namespace coupons {

// weak_from_this() yields a usable pointer only while a shared_ptr owns this object, which make()
// ensures. The request does not keep the object alive through it.
void CouponBL::getCoupon(std::int64_t rank, std::int64_t measureType) {
    CouponEngine::sharedInstance()->getCoupon(rank, measureType, weak_from_this());
}

void CouponBL::saveCoupon(const std::string& couponLibId) {
    CouponEngine::sharedInstance()->saveCoupon(couponLibId, weak_from_this());
}

void CouponBL::getCouponDetail(const std::string& couponLibId, const std::string& couponId) {
    CouponEngine::sharedInstance()->getCouponDetail(couponLibId, couponId, weak_from_this());
}

void CouponBL::useCoupon(const std::string& couponLibId, const std::string& couponId, const std::string& transactionSn,
                         const std::string& receiptImgUrl) {
    CouponEngine::sharedInstance()->useCoupon(couponLibId, couponId, transactionSn, receiptImgUrl, weak_from_this());
}

void CouponBL::listCouponDetail(std::int64_t currentPage, std::int64_t size) {
    CouponEngine::sharedInstance()->listCouponDetail(currentPage, size, weak_from_this());
}

void CouponBL::getCouponFinished(const std::shared_ptr<CouponModel>& coupon, std::int64_t couponCount) {
    // The locked pointer keeps the delegate alive until the call returns, even if its last other
    // owner lets go meanwhile.
    if (auto delegate = this->delegate()) delegate->getCouponFinished(coupon, couponCount);
}

void CouponBL::saveCouponFinished(const PublicResponseParams& reply) {
    if (auto delegate = this->delegate()) delegate->saveCouponFinished(reply);
}

void CouponBL::getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& coupon) {
    if (auto delegate = this->delegate()) delegate->getCouponDetailFinished(coupon);
}

void CouponBL::useCouponFinished(const PublicResponseParams& reply) {
    if (auto delegate = this->delegate()) delegate->useCouponFinished(reply);
}

void CouponBL::listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) {
    if (auto delegate = this->delegate()) delegate->listCouponDetailFinished(list, page);
}

void CouponBL::requestFailed(const ReplyFailure& failure) {
    if (auto delegate = this->delegate()) delegate->requestFailed(failure);
}

}  // namespace coupons
