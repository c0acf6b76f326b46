#pragma once
// One row of the member's coupons (90 points): the round picture (grey for
// a coupon that cannot be used), the name, the validity line and the stamp
// "IcCouponUsed" or "IcCouponExpired"; a 15-point grey gap below.

#include "app/core/models/CouponModels.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace coupons {

class CouponCell : public platform::UITableViewCell {
public:
    static constexpr const char* kIdentifier = "CouponCell";
    static constexpr double kRowHeight = 90;

    static std::shared_ptr<CouponCell> make(std::string reuseIdentifier);
    explicit CouponCell(std::string reuseIdentifier)
        : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    void configureCell(const std::shared_ptr<CouponDetailModel>& coupon);
    static std::shared_ptr<platform::UIImage> getGrayImage(const platform::UIImage& image);

    std::shared_ptr<HMLabel> labelCouponName;
    std::shared_ptr<HMLabel> labelValidityDate;
    std::shared_ptr<platform::UIImageView> imageCoupon;
    std::shared_ptr<platform::UIImageView> imageState;
    std::shared_ptr<platform::UIView> line;

private:
    void layout();
    // The record the row shows now: a picture that arrives for an earlier one is dropped.
    std::shared_ptr<CouponDetailModel> coupon_;
};

}  // namespace coupons
