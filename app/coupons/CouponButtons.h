#pragma once
// The blue action button of the coupon screens: white 15-point title on the
// application blue (pressed darker), corners rounded by 2.5.

#include "app/ui/controls/HMButton.h"

#include <memory>
#include <string>

namespace coupons {

std::shared_ptr<HMButton> blueButton(const std::string& title, HMButton::Action action);

}  // namespace coupons
