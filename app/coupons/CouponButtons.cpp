/*
 * Builds the coupon screens' common button in one place, so a caller supplies just the title and
 * the action for a touch released inside it.
 */
#include "app/coupons/CouponButtons.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"

namespace coupons {

std::shared_ptr<HMButton> blueButton(const std::string& title, HMButton::Action action) {
    auto button = HMButton::initWithNormalColor(ColorConstants::colorBlueDefault(), ColorConstants::colorBluePress());
    button->setTitle(title);
    button->titleLabel()->setFont(FontConstants::font15());
    button->setTitleColor(ColorConstants::color2());
    button->layer().cornerRadius = 2.5;
    // Cuts the button's contents to the rounded corners too.
    button->setClipsToBounds(true);
    button->addTarget(platform::UIControlEvents::TouchUpInside, std::move(action));
    return button;
}

}  // namespace coupons
