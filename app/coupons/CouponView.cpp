/*
 * Offers coupons one after another in a pop-up and saves the one the user accepts. The visible
 * parts hang on mask, which is placed in the key window, while the view itself is added to the
 * opener's view; closing has to deal with both. Each offer reply stores the coupon that a save
 * will use and moves rank on for the next request. A save takes two requests, first saving and
 * then fetching the detail, and the opener is told after the second. saving_ and savedCouponId_
 * carry the state between them.
 */
#include "app/coupons/CouponView.h"

#include "app/coupons/CouponButtons.h"

#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/util/ImgUrlUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"

using namespace platform;

namespace coupons {

namespace {

std::shared_ptr<HMLabel> wrappingLabel(std::shared_ptr<UIFont> font, std::shared_ptr<UIColor> color) {
    auto label = std::make_shared<HMLabel>(std::move(font), std::move(color));
    // Zero lines means no limit, so long texts wrap instead of being cut.
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    return label;
}

}  // namespace

// build() takes a weak reference to the object through selfAs, so it runs once a shared_ptr owns
// the view, not in a constructor. The first offer is requested right away, as if the user had
// asked for another.
std::shared_ptr<CouponView> CouponView::make() {
    auto view = std::make_shared<CouponView>();
    view->build();
    view->buttonChangeClickAction();
    return view;
}

void CouponView::build() {
    const double W = Constants::SCREEN_WIDTH();
    const double H = Constants::SCREEN_HEIGHT();
    setFrame(Constants::SCREEN_BOUNDS());
    mask = std::make_shared<UIView>(Constants::SCREEN_BOUNDS());
    mask->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
    if (auto window = UIApplication::sharedApplication().keyWindow()) window->addSubview(mask);
    // Stays hidden until getCouponFinished has an offer, so no empty card is shown.
    mask->setHidden(true);

    std::weak_ptr<CouponView> weakSelf = selfAs<CouponView>();
    // Makes a tap handler from a member function. The reference is weak because this view owns the
    // buttons that keep the handlers.
    auto act = [weakSelf](void (CouponView::*action)()) {
        return [weakSelf, action] {
            if (auto self = weakSelf.lock()) (self.get()->*action)();
        };
    };
    couponBgIamgeView = std::make_shared<UIImageView>(UIImage::imageNamed("CouponBg"));
    couponBgIamgeView->setUserInteractionEnabled(true);
    mask->addSubview(couponBgIamgeView);
    // Three quarters of the height beyond 390 goes above the card: a screen 690 high gives 300 *
    // 0.75 = 225.
    couponBgIamgeView->constraints()
        .top(mask->topAnchor(), (H - 390) * 0.75)
        .left(mask->leftAnchor(), 15)
        .width(W - 30)
        .height(couponBgIamgeView->image() ? couponBgIamgeView->image()->size().height : 0);

    buttonClose = HMButton::initWithImageName("IcCouponClose", act(&CouponView::buttonCloseClickAction));
    mask->addSubview(buttonClose);
    buttonClose->constraints().top(couponBgIamgeView->topAnchor()).right(mask->rightAnchor(), -15).width(36).height(36);

    imageCoupon = std::make_shared<UIImageView>();
    // Half of the 172 by 172 size below, which makes the picture round.
    imageCoupon->layer().cornerRadius = 86;
    imageCoupon->setClipsToBounds(true);
    couponBgIamgeView->addSubview(imageCoupon);
    imageCoupon->constraints()
        .top(couponBgIamgeView->topAnchor(), 32)
        .centerX(couponBgIamgeView->centerXAnchor())
        .width(172)
        .height(172);

    labelCouponName = wrappingLabel(uifont::font2(), ColorConstants::color1());
    labelCouponName->setTextAlignment(NSTextAlignment::Center);
    couponBgIamgeView->addSubview(labelCouponName);
    // The bottom is pinned and the top is not, so a longer name grows upwards. The description
    // below is pinned at its top and grows downwards.
    labelCouponName->constraints()
        .left(couponBgIamgeView->leftAnchor(), 41)
        .right(couponBgIamgeView->rightAnchor(), -41)
        .bottom(couponBgIamgeView->bottomAnchor(), -64);

    labelCouponDesc = wrappingLabel(uifont::font4(), ColorConstants::color4());
    couponBgIamgeView->addSubview(labelCouponDesc);
    labelCouponDesc->constraints()
        .left(couponBgIamgeView->leftAnchor(), 41)
        .right(couponBgIamgeView->rightAnchor(), -41)
        .top(couponBgIamgeView->topAnchor(), 257);

    buttonChange = blueButton(TextConstants::changeAnother(), act(&CouponView::buttonChangeClickAction));
    mask->addSubview(buttonChange);
    // Both buttons come out equally wide with 30 between them. At a screen width of 320 this one
    // spans 15 to 145 and the save button 175 to 305.
    buttonChange->constraints()
        .top(couponBgIamgeView->bottomAnchor(), 45)
        .left(mask->leftAnchor(), 15)
        .width(W * 0.5 - 30)
        .height(44);

    buttonSave = blueButton(TextConstants::receiveNow(), act(&CouponView::buttonSaveClickAction));
    mask->addSubview(buttonSave);
    buttonSave->constraints()
        .top(couponBgIamgeView->bottomAnchor(), 45)
        .left(mask->leftAnchor(), W * 0.5 + 15)
        .right(mask->rightAnchor(), -15)
        .height(44);

    loadingView = LoadingView::create(CGRectMake(W * 0.5 - 50, H * 0.5 - 50, 100, 100));
}

void CouponView::ensureCouponBL() {
    if (couponBL) return;
    couponBL = CouponBL::make();
    couponBL->setDelegate(selfAs<CouponView>());
}

void CouponView::showLoadingView() {
    mask->addSubview(loadingView);
    loadingView->showInView(selfAs<CouponView>());
}

void CouponView::hideLoadingView() {
    loadingView->hideView();
    loadingView->removeFromSuperview();
}

void CouponView::buttonChangeClickAction() {
    showLoadingView();
    ensureCouponBL();
    // rank moves on when an offer arrives, not here, so a tap after a failed request asks for the
    // same offer again.
    couponBL->getCoupon(rank, measureType);
}

void CouponView::buttonSaveClickAction() {
    // Ignores a second tap while a save is running, and a tap before there is an offer to save.
    if (saving_ || !coupon) return;
    saving_ = true;
    showLoadingView();
    ensureCouponBL();
    // An id kept from an earlier save means that only the detail request failed, so this tap
    // repeats that request and does not save again.
    if (savedCouponId_)
        couponBL->getCouponDetail(coupon->couponLibId.value_or(""), *savedCouponId_);
    else
        couponBL->saveCoupon(coupon->couponLibId.value_or(""));
}

void CouponView::buttonCloseClickAction() {
    mask->setHidden(true);
    removeFromSuperview();
}

void CouponView::getCouponFinished(const std::shared_ptr<CouponModel>& offered, std::int64_t count) {
    if (count != 0) {
        mask->setHidden(false);
        coupon = offered;
        couponCount = count;
        setImageWithURL(imageCoupon, ImgUrlUtils::getImgUrl(offered->couponImgUrl.value_or("")),
                        UIImage::imageNamed("HeadImgDefault"));
        labelCouponName->setText(offered->couponName.value_or(""));
        labelCouponDesc->setText(offered->couponDesc.value_or(""));
        // Moves to the next offer and wraps after the last. With a count of 3, rank goes 0, 1, 2
        // and back to 0; with a count of 1 it stays 0. A rank left too high by a smaller count
        // also returns to 0.
        rank = rank >= count - 1 ? 0 : rank + 1;
    } else {
        removeFromSuperview();
        if (isAlert) AlertView::showAlert(TextConstants::noSuitableCoupon(), TextConstants::gotIt());
    }
    hideLoadingView();
}

void CouponView::saveCouponFinished(const PublicResponseParams& reply) {
    const std::string couponId = reply.id.value_or("");
    if (couponId.empty()) {
        // Saved, but the server did not say which coupon it issued.
        saving_ = false;
        savedCouponId_ = "";
        // Without an id there is no detail to fetch, so the pop-up closes and the opener's
        // couponDidSave is not called.
        hideLoadingView();
        buttonCloseClickAction();
        return;
    }
    // Kept before the detail is requested, so it is still there if that request fails. saving_ and
    // the loading view stay on through both requests.
    savedCouponId_ = couponId;
    couponBL->getCouponDetail(coupon->couponLibId.value_or(""), couponId);
}

void CouponView::getCouponDetailFinished(const std::shared_ptr<CouponDetailModel>& saved) {
    saving_ = false;
    hideLoadingView();
    // Closes before the opener is told: CouponListVC pushes the detail screen in couponDidSave,
    // and the mask in the window would lie over it.
    buttonCloseClickAction();
    if (auto opener = delegate.lock()) opener->couponDidSave(saved);
}

// The toast has said why; the pop-up's loading indicator goes with its own
// time-out. A save that failed may be tried again. Before the first offer
// arrived the pop-up shows nothing: its transparent view must not stay over
// the list, where it would take every touch.
void CouponView::requestFailed(const ReplyFailure&) {
    saving_ = false;
    if (mask->isHidden()) removeFromSuperview();
}

}  // namespace coupons
