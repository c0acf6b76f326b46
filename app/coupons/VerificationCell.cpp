/*
 * Builds and fills one row of the history table. make creates the cell and lays it out once;
 * configureCell then only swaps the label texts, so a reused cell keeps its views. The labels and
 * the line are null until layout has run, so a cell has to come from make before configureCell or
 * removeLine touches it.
 */
#include "app/coupons/VerificationCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"

using namespace platform;

namespace coupons {

namespace {

std::shared_ptr<HMLabel> rowLabel(std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color) {
    auto label = std::make_shared<HMLabel>(std::move(font), std::move(color));
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(NSTextAlignment::Left);
    return label;
}

}  // namespace

std::shared_ptr<VerificationCell> VerificationCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<VerificationCell>(std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void VerificationCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    labelCouponName = rowLabel(uifont::font3(), uicolor::color3());
    content->addSubview(labelCouponName);
    labelCouponName->constraints().top(content->topAnchor(), 7).left(content->leftAnchor(), 15);
    labelDate = rowLabel(uifont::font4(), uicolor::color4());
    content->addSubview(labelDate);
    labelDate->constraints().bottom(content->bottomAnchor(), -7).left(content->leftAnchor(), 15);
    labelCouponId = rowLabel(uifont::font4(), ColorConstants::colorWithHexString("#dee5ea"));
    content->addSubview(labelCouponId);
    labelCouponId->constraints()
        .top(content->topAnchor())
        .bottom(content->bottomAnchor())
        .right(content->rightAnchor(), -15);
    // The line fills the last of the row's 50 points, from y 49 to 50, with 15 points free at each
    // side: a 320-point screen gives a width of 290.
    line = std::make_shared<UIView>(CGRectMake(15, 49, Constants::SCREEN_WIDTH() - 30, 1));
    line->setBackgroundColor(ColorConstants::colorBg());
    content->addSubview(line);
}

void VerificationCell::configureCell(const std::shared_ptr<VerificationModel>& verification) {
    if (!verification) return;
    // A missing name or date becomes empty text, which also clears what a reused cell showed
    // before.
    labelCouponName->setText(verification->couponName.value_or(""));
    labelDate->setText(verification->createDate.value_or(""));
    labelCouponId->setText(verification->formattedCouponId());
}

// The line stays in the view tree and merely takes the cell's own background colour.
void VerificationCell::removeLine() { line->setBackgroundColor(ColorConstants::color2()); }

}  // namespace coupons
