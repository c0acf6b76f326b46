/*
 * Connects a coupon screen to the shared coupon engine by playing two roles: the screen calls its
 * request methods, and the engine calls its callbacks, which forward to the delegate under the
 * same names. The screen has to keep the pointer from make() and set the delegate before a reply
 * arrives.
 */
#pragma once
// The business logic of the coupon screens: the five coupon requests, each
// reply handed to this object's delegate (held weakly), whose callbacks are
// all optional. Each screen owns its own.

#include "app/core/BaseBL.h"
#include "app/coupons/CouponEngine.h"

#include <memory>
#include <string>

namespace coupons {

// The empty bodies let a screen override just the replies it waits for.
class CouponBLDelegate : public RequestFailureDelegate {
public:
    virtual void getCouponFinished(const std::shared_ptr<CouponModel>& coupon, std::int64_t couponCount) {
        (void)coupon, (void)couponCount;
    }
    virtual void saveCouponFinished(const PublicResponseParams& reply) { (void)reply; }
    virtual void getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& coupon) { (void)coupon; }
    virtual void useCouponFinished(const PublicResponseParams& reply) { (void)reply; }
    virtual void listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) {
        (void)list, (void)page;
    }
};

class CouponBL : public BaseBL, public CouponEngineDelegate, public std::enable_shared_from_this<CouponBL> {
public:
    // The private constructor forces shared ownership, on which weak_from_this() depends.
    // make_shared cannot reach that constructor, hence the plain new.
    static std::shared_ptr<CouponBL> make() { return std::shared_ptr<CouponBL>(new CouponBL()); }

    // Gives null once the delegate is gone or when none was set, so check the result before use.
    std::shared_ptr<CouponBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CouponBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getCoupon(std::int64_t rank, std::int64_t measureType);
    void saveCoupon(const std::string& couponLibId);
    void getCouponDetail(const std::string& couponLibId, const std::string& couponId);
    void useCoupon(const std::string& couponLibId, const std::string& couponId, const std::string& transactionSn,
                   const std::string& receiptImgUrl);
    void listCouponDetail(std::int64_t currentPage, std::int64_t size);

    void getCouponFinished(const std::shared_ptr<CouponModel>& coupon, std::int64_t couponCount) override;
    void saveCouponFinished(const PublicResponseParams& reply) override;
    void getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& coupon) override;
    void useCouponFinished(const PublicResponseParams& reply) override;
    void listCouponDetailFinished(const ModelList<CouponDetailModel>& list, const Page& page) override;
    void requestFailed(const ReplyFailure& failure) override;

private:
    CouponBL() = default;
    // Weak because the screen owns this object: a strong pointer back would form a cycle that
    // frees neither.
    std::weak_ptr<CouponBLDelegate> delegate_;
};

}  // namespace coupons
