/*
 * Shows one coupon and leads on to its web pages and to its use. The presenting code sets the
 * record before the view loads; loading then builds the views once and copies the name, validity
 * and picture address out of the record. Taps read the record again, so a later change to it
 * affects where they lead but not the texts already on screen.
 */
#include "app/coupons/CouponDetailVC.h"

#include "app/coupons/CouponButtons.h"

#include "app/coupons/CouponVerificationVC.h"
#include "app/screens/WebVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/util/ImgUrlUtils.h"
#include "app/ui/util/TextConstants.h"

#include <numbers>

using namespace platform;

namespace coupons {

void CouponDetailVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::coupon());
    hideTabBar();
    // The methods below dereference the record without a check, so an empty one stands in when
    // none was set.
    if (!couponDetail) couponDetail = std::make_shared<CouponDetailModel>();
    initView();
}

void CouponDetailVC::initView() {
    view()->setBackgroundColor(ColorConstants::color2());
    // Later subviews lie over earlier ones, so the two rows cover the header where they overlap.
    // They start at 170 and 220 and are 50 high, which ends them at 270, where the coupon picture
    // begins.
    initTopBox();
    buttonDetail = getButton(TextConstants::couponDetail(), 170, kDetailTag);
    buttonProduct = getButton(TextConstants::productIntro(), 220, kProductTag);
    initImageCoupon();
    initButtonUse();
}

void CouponDetailVC::initTopBox() {
    auto root = view();
    const double W = Constants::SCREEN_WIDTH();
    imageBg = std::make_shared<UIImageView>(UIImage::imageNamed("CouponRedBg"));
    root->addSubview(imageBg);
    // Without the picture the frame falls back to the screen width by 220, so the mask, tied to
    // its bottom edge, still gets 220 - 170 = 50 points of height.
    imageBg->setFrame(CGRectMake(0, 0, imageBg->image() ? imageBg->image()->size().width : W,
                                 imageBg->image() ? imageBg->image()->size().height : 220));
    mask = std::make_shared<UIView>();
    mask->setBackgroundColor(ColorConstants::color2());
    root->addSubview(mask);
    // The mask's top edge also anchors both labels: the name ends at 170 - 43 = 127 and the
    // validity line at 170 - 25 = 145.
    mask->constraints().top(root->topAnchor(), 170).bottom(imageBg->bottomAnchor()).left(root->leftAnchor()).width(W);

    labelCouponName = std::make_shared<HMLabel>(uifont::font1(), ColorConstants::color2());
    labelCouponName->setTextAlignment(NSTextAlignment::Center);
    labelCouponName->setText(couponDetail->couponName.value_or(""));
    root->addSubview(labelCouponName);
    labelCouponName->constraints().left(root->leftAnchor()).width(W).bottom(mask->topAnchor(), -43);

    labelValidityDate = std::make_shared<HMLabel>(uifont::font4(), ColorConstants::color2());
    labelValidityDate->setTextAlignment(NSTextAlignment::Center);
    labelValidityDate->setText(couponDetail->validityText("yyyy-M-d"));
    root->addSubview(labelValidityDate);
    labelValidityDate->constraints().left(root->leftAnchor()).width(W).bottom(mask->topAnchor(), -25);
}

std::shared_ptr<HMButton> CouponDetailVC::getButton(const std::string& title, double top, int tag) {
    auto root = view();
    auto button = HMButton::initWithNormalColor(ColorConstants::color2(), ColorConstants::color7());
    button->setTag(tag);
    std::weak_ptr<CouponDetailVC> weakSelf = selfAs<CouponDetailVC>();
    // The button holds this action, so a strong pointer to the button inside it would keep the
    // button alive for good. The screen is captured weakly for the same reason, as it holds the
    // button.
    std::weak_ptr<HMButton> weakButton = button;
    button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, weakButton] {
        auto self = weakSelf.lock();
        auto tapped = weakButton.lock();
        if (self && tapped) self->buttonDetailOrProductClickAction(*tapped);
    });
    root->addSubview(button);
    button->constraints()
        .top(root->topAnchor(), top)
        .left(root->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(50);

    auto label = std::make_shared<HMLabel>(uifont::font3(), ColorConstants::color3());
    label->setText(title);
    label->setTextAlignment(NSTextAlignment::Center);
    button->addSubview(label);
    label->constraints().top(button->topAnchor()).left(button->leftAnchor(), 15).height(50);

    auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("IcArrow"));
    arrow->setTransform(CGAffineTransform::makeRotation(std::numbers::pi / 2));
    button->addSubview(arrow);
    // A quarter turn swaps the sides, so the arrow's height on screen is the image's width. An
    // image 8 points wide gets (50 - 8) * 0.5 = 21 points above it, which centres it in the row.
    const double turnedHeight = arrow->image() ? arrow->image()->size().width : 0;
    arrow->constraints().right(button->rightAnchor(), -15).top(button->topAnchor(), (50 - turnedHeight) * 0.5);

    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    button->addSubview(line);
    line->constraints()
        .top(button->topAnchor(), 49.5)
        .left(button->leftAnchor(), 15)
        .right(button->rightAnchor(), -15)
        .height(0.5);
    return button;
}

void CouponDetailVC::initImageCoupon() {
    auto root = view();
    imageCoupon = std::make_shared<UIImageView>();
    root->addSubview(imageCoupon);
    // The bottom margin of 79 leaves room for the button: 20 below it, 44 for its height and a gap
    // of 15.
    imageCoupon->constraints()
        .top(root->topAnchor(), 270)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .bottom(root->bottomAnchor(), -79);
    setImageWithURL(imageCoupon, ImgUrlUtils::getImgUrl(couponDetail->couponImgUrl.value_or("")),
                    UIImage::imageNamed("HeadImgDefault"));
}

void CouponDetailVC::initButtonUse() {
    auto root = view();
    std::weak_ptr<CouponDetailVC> weakSelf = selfAs<CouponDetailVC>();
    buttonUse = blueButton(TextConstants::useNow(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonUserClickAction();
    });
    root->addSubview(buttonUse);
    buttonUse->constraints()
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .bottom(root->bottomAnchor(), -20)
        .height(44);
}

void CouponDetailVC::buttonDetailOrProductClickAction(const HMButton& button) {
    auto web = std::make_shared<WebVC>();
    // Any tag other than kDetailTag opens the product page, so a further row made with getButton()
    // needs its own branch here.
    if (button.tag() == kDetailTag) {
        web->url = couponDetail->detailUrl;
        web->barTitle = TextConstants::couponDetail();
    } else {
        web->url = couponDetail->productUrl;
        web->barTitle = TextConstants::productIntro();
    }
    pushTo(web);
}

void CouponDetailVC::buttonUserClickAction() {
    auto verification = std::make_shared<CouponVerificationVC>();
    // Both screens share one record, so a change made to it there is seen here as well.
    verification->couponDetail = couponDetail;
    pushTo(verification);
}

}  // namespace coupons
