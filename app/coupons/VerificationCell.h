#pragma once
// One row of the verification history (50 points): the coupon's name, the
// time of the verification as the server wrote it, and on the right the
// coupon number split after its fourth character.

#include "app/core/models/CouponModels.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace coupons {

class VerificationCell : public platform::UITableViewCell {
public:
    static constexpr const char* kIdentifier = "VerificationCell";
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<VerificationCell> make(std::string reuseIdentifier);
    explicit VerificationCell(std::string reuseIdentifier)
        : UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {}

    // With no record the labels stay as they are.
    void configureCell(const std::shared_ptr<VerificationModel>& verification);
    void removeLine();

    std::shared_ptr<HMLabel> labelCouponName;
    std::shared_ptr<HMLabel> labelDate;
    std::shared_ptr<HMLabel> labelCouponId;
    std::shared_ptr<platform::UIView> line;

private:
    void layout();
};

}  // namespace coupons
