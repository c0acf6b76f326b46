#pragma once
// One verification of the history: on the red card the coupon number, the
// member, the coupon's name, the time and the transaction number, and below
// it the receipt photo (165 x 165, stretched; "IcCardPlane" until it loads).

#include "app/core/models/CouponModels.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIImageView.h"

#include <memory>

namespace coupons {

class VerificationDetailVC : public BaseViewController {
public:
    void viewDidLoad() override;

    std::shared_ptr<platform::UIImageView> imageBg;
    std::shared_ptr<platform::UIImageView> imageReceipt;
    std::shared_ptr<VerificationModel> verificationModel;

private:
    void initView();
    void initTopBox();
    void initImageReceipt();
};

}  // namespace coupons
