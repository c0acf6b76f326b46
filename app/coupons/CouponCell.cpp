/*
 * Builds a coupon row once and refills it for each record it is given. The factory constructs the
 * cell and then lays out its views; configuring it stores the record, starts the picture load and
 * sets the texts, name colour and stamp. The stored record lets a late picture callback tell
 * whether its result is still wanted.
 */
#include "app/coupons/CouponCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"

using namespace platform;

namespace coupons {

// Use this rather than the constructor: configureCell() dereferences views that only layout()
// creates.
std::shared_ptr<CouponCell> CouponCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<CouponCell>(std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void CouponCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    imageCoupon = std::make_shared<UIImageView>();
    // Half of the 45-point side, which turns the square into a circle.
    imageCoupon->layer().cornerRadius = 22.5;
    imageCoupon->setClipsToBounds(true);
    content->addSubview(imageCoupon);
    imageCoupon->constraints().top(content->topAnchor(), 15).left(content->leftAnchor(), 15).width(45).height(45);

    labelCouponName = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    labelCouponName->setBackgroundColor(UIColor::clearColor());
    labelCouponName->setTextAlignment(NSTextAlignment::Left);
    content->addSubview(labelCouponName);
    labelCouponName->constraints().top(content->topAnchor(), 20).left(imageCoupon->rightAnchor(), 15);

    labelValidityDate = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    labelValidityDate->setBackgroundColor(UIColor::clearColor());
    labelValidityDate->setTextAlignment(NSTextAlignment::Left);
    content->addSubview(labelValidityDate);
    labelValidityDate->constraints().bottom(content->bottomAnchor(), -31).left(imageCoupon->rightAnchor(), 15);

    imageState = std::make_shared<UIImageView>();
    content->addSubview(imageState);
    imageState->constraints().right(content->rightAnchor()).bottom(content->bottomAnchor(), -15);

    line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    content->addSubview(line);
    line->constraints()
        .bottom(content->bottomAnchor())
        .left(content->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(15);
}

// A null record leaves the row showing what it showed before.
void CouponCell::configureCell(const std::shared_ptr<CouponDetailModel>& coupon) {
    if (!coupon) return;
    coupon_ = coupon;
    const bool canUse = coupon->usable();
    std::weak_ptr<CouponCell> weakSelf = selfAs<CouponCell>();
    auto placeholder = UIImage::imageNamed("IcCouponDefault");
    setImageWithURL(imageCoupon, coupon->couponImgUrl.value_or(""), placeholder,
                    [weakSelf, coupon, canUse, placeholder] {
                        auto self = weakSelf.lock();
                        // Records are compared by address, not by content. A usable coupon keeps
                        // its picture in colour.
                        if (!self || self->coupon_ != coupon || canUse) return;
                        auto picture = self->imageCoupon->image();
                        // The placeholder stays as it is; only a picture that replaced it is
                        // turned grey.
                        if (picture && picture != placeholder) self->imageCoupon->setImage(getGrayImage(*picture));
                    });
    labelCouponName->setText(coupon->couponName.value_or(""));
    labelValidityDate->setText(coupon->getValidityDateDisplayContent());
    if (!canUse) labelCouponName->setTextColor(ColorConstants::color4());
    // Used is tested first, so a coupon that is both used and expired gets the used stamp.
    if (coupon->state == CouponDetailModel::kStateUsed) {
        imageState->setImage(UIImage::imageNamed("IcCouponUsed"));
    } else if (coupon->expired == true) {
        imageState->setImage(UIImage::imageNamed("IcCouponExpired"));
    } else {
        // A reused row may still carry the stamp and the dimmed name of an earlier coupon, so both
        // are reset here.
        imageState->setImage(nullptr);
        labelCouponName->setTextColor(ColorConstants::color3());
    }
}

std::shared_ptr<UIImage> CouponCell::getGrayImage(const UIImage& image) { return image.grayImage(); }

}  // namespace coupons
