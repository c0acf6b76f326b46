#pragma once
// The pop-up in which the staff member offers the current member the store's
// coupons one at a time: a dimmed overlay on the key window with a card
// (picture, name, description), a close button, "换一个" and "立即领取".
// Making it asks for the coupon at position 0; each reply moves the position
// on, back to 0 after the last. "立即领取" saves the coupon for the member and
// fetches the new coupon, then the pop-up closes and tells its delegate.
//
// One thing at a time: while a request runs the pop-up's own loading
// indicator covers the window, and "立即领取" while a save runs does nothing.
// Once a save has succeeded the template is never saved again: "立即领取"
// then asks for the new coupon once more. Closing sends nothing and tells
// nobody (a coupon saved without its detail shows at the list's next
// pull-down). A failed request leaves the indicator to its own time-out; a
// first request that fails takes the transparent pop-up view away at once.

#include "app/coupons/CouponBL.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace coupons {

class CouponViewDelegate {
public:
    virtual ~CouponViewDelegate() = default;
    virtual void couponDidSave(const std::shared_ptr<CouponDetailModel>& coupon) = 0;
};

class CouponView : public platform::UIView, public CouponBLDelegate {
public:
    // Builds the views and sends the first request.
    static std::shared_ptr<CouponView> make();
    CouponView() = default;

    void buttonCloseClickAction();
    void buttonChangeClickAction();
    void buttonSaveClickAction();
    void showLoadingView();
    void hideLoadingView();

    void getCouponFinished(const std::shared_ptr<CouponModel>& coupon, std::int64_t couponCount) override;
    void saveCouponFinished(const PublicResponseParams& reply) override;
    void getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& coupon) override;
    void requestFailed(const ReplyFailure& failure) override;

    std::string typeName() const override { return "CouponView"; }

    std::shared_ptr<platform::UIView> mask;
    std::shared_ptr<platform::UIImageView> couponBgIamgeView;
    std::shared_ptr<HMButton> buttonClose;
    std::shared_ptr<HMButton> buttonChange;
    std::shared_ptr<HMButton> buttonSave;
    std::shared_ptr<platform::UIImageView> imageCoupon;
    std::shared_ptr<HMLabel> labelCouponName;
    std::shared_ptr<HMLabel> labelCouponDesc;
    std::shared_ptr<LoadingView> loadingView;
    std::shared_ptr<CouponBL> couponBL;
    std::weak_ptr<CouponViewDelegate> delegate;
    std::shared_ptr<CouponModel> coupon;
    std::int64_t rank = 0;
    std::int64_t couponCount = 0;
    std::int64_t measureType = 0;
    bool isAlert = false;

private:
    void build();
    void ensureCouponBL();

    bool saving_ = false;
    // The number of the coupon saved for the member, once a save succeeded.
    std::optional<std::string> savedCouponId_;
};

}  // namespace coupons
