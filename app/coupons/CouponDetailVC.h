#pragma once
// One coupon of the member: the red header with its name and validity, the
// rows "优惠详情" and "产品介绍" that open its web pages, its picture and
// "立即使用", which opens the verification screen on the same record.

#include "app/core/models/CouponModels.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"

#include <memory>
#include <string>

namespace coupons {

class CouponDetailVC : public BaseViewController {
public:
    static constexpr int kDetailTag = 1;
    static constexpr int kProductTag = 2;

    void viewDidLoad() override;

    void buttonDetailOrProductClickAction(const HMButton& button);
    void buttonUserClickAction();

    std::shared_ptr<platform::UIImageView> imageBg;
    std::shared_ptr<platform::UIView> mask;
    std::shared_ptr<HMLabel> labelCouponName;
    std::shared_ptr<HMLabel> labelValidityDate;
    std::shared_ptr<HMButton> buttonDetail;
    std::shared_ptr<HMButton> buttonProduct;
    std::shared_ptr<platform::UIImageView> imageCoupon;
    std::shared_ptr<HMButton> buttonUse;
    std::shared_ptr<CouponDetailModel> couponDetail;

private:
    void initView();
    void initTopBox();
    void initImageCoupon();
    void initButtonUse();
    std::shared_ptr<HMButton> getButton(const std::string& title, double top, int tag);
};

}  // namespace coupons
