/*
 * Shows one verification record, read once while the view loads. verificationModel therefore has
 * to be set before then; setting another one later does not reach the labels. The red card is
 * built first, because the receipt photo hangs from its lower edge.
 */
#include "app/coupons/VerificationDetailVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace coupons {

void VerificationDetailVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::verificationHistory());
    // The builders below dereference the model without a check, so an empty record stands in when
    // none was set.
    if (!verificationModel) verificationModel = std::make_shared<VerificationModel>();
    initView();
}

void VerificationDetailVC::initView() {
    view()->setBackgroundColor(ColorConstants::color2());
    initTopBox();
    initImageReceipt();
}

void VerificationDetailVC::initTopBox() {
    auto root = view();
    imageBg = std::make_shared<UIImageView>(UIImage::imageNamed("CouponRedBg"));
    root->addSubview(imageBg);
    // The card takes the picture's own size; without the picture it is as wide as the screen and
    // 220 high, so the labels and the photo still have an edge to hang from.
    imageBg->setFrame(CGRectMake(0, 0, imageBg->image() ? imageBg->image()->size().width : Constants::SCREEN_WIDTH(),
                                 imageBg->image() ? imageBg->image()->size().height : 220));
    const VerificationModel& used = *verificationModel;
    // From the card's lower edge upwards.
    const std::string lines[] = {
        TextConstants::transactionNumber() + "：" + used.transactionSn.value_or(""),
        TextConstants::time() + "：" + used.createDate.value_or(""),
        TextConstants::couponName() + "：" + used.couponName.value_or(""),
        TextConstants::tabMember() + "：" + used.userName.value_or(""),
        TextConstants::coupon() + "ID：" + used.formattedCouponId(),
    };
    // Each label is pinned above the one before it: the transaction number ends 18 points above
    // the card's lower edge, the time 10 points above the top of the transaction number, and so on
    // up to the coupon number.
    std::shared_ptr<UIView> below;
    for (const std::string& text : lines) {
        auto label = std::make_shared<HMLabel>(uifont::font4(), uicolor::color2());
        label->setText(text);
        label->setTextAlignment(NSTextAlignment::Left);
        root->addSubview(label);
        if (below)
            label->constraints().left(root->leftAnchor(), 50).bottom(below->topAnchor(), -10);
        else
            label->constraints().left(root->leftAnchor(), 50).bottom(imageBg->bottomAnchor(), -18);
        below = label;
    }
}

void VerificationDetailVC::initImageReceipt() {
    auto root = view();
    imageReceipt = std::make_shared<UIImageView>();
    imageReceipt->setContentMode(UIViewContentMode::ScaleToFill);
    imageReceipt->setAccessibilityLabel(TextConstants::shoppingReceipt());
    root->addSubview(imageReceipt);
    imageReceipt->constraints().top(imageBg->bottomAnchor(), 15).centerX(root->centerXAnchor()).width(165).height(165);
    setImageWithURL(imageReceipt, verificationModel->receiptImgUrl.value_or(""), UIImage::imageNamed("IcCardPlane"));
}

}  // namespace coupons
