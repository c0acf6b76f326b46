/*
 * Redeems one coupon against a photographed receipt and a typed transaction number. A photo passes
 * through three steps: the picker hands it over, getTokenFinished starts the upload with the
 * token, and uploadFinished takes over the address. receiptImgUrl is the result of that chain and
 * is what buttonVerificationClickAction requires before it sends the use request. couponDetail
 * should be set before the view loads, because the bar code and number are drawn from it once. The
 * same shared LoadingView covers both the upload and the use.
 */
#include "app/coupons/CouponVerificationVC.h"

#include "app/coupons/CouponButtons.h"

#include "app/core/HMText.h"
#include "app/core/MemberInfo.h"
#include "app/coupons/BarcodeImage.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/NSAttributedString.h"

using namespace platform;

namespace coupons {

namespace {

// Used both to draw the bar code and to constrain its view, so the picture is made at the size it
// is shown. The number label below takes the same width.
constexpr double kBarcodeWidth = 196;
constexpr double kBarcodeHeight = 85;

// The row keeps the line as its subview, so a caller may drop the returned pointer.
std::shared_ptr<UIView> separator(const std::shared_ptr<UIView>& row, double top) {
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(ColorConstants::colorBg());
    row->addSubview(line);
    line->constraints()
        .top(row->topAnchor(), top)
        .left(row->leftAnchor(), 15)
        .right(row->rightAnchor(), -15)
        .height(0.5);
    return line;
}

}  // namespace

std::shared_ptr<UIImage> CouponVerificationVC::getBarcodeImage(const std::string& text, double width, double height) {
    return code128Image(text, {width, height});
}

void CouponVerificationVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::coupon());
    // The methods below dereference couponDetail without a test. With an empty record the missing
    // ids simply become empty strings.
    if (!couponDetail) couponDetail = std::make_shared<CouponDetailModel>();
    initView();
}

void CouponVerificationVC::initView() {
    view()->setBackgroundColor(ColorConstants::color2());
    initTopBox();
    initButtonReceipt();
    initButtonSn();
    initButtonVerification();
}

void CouponVerificationVC::initTopBox() {
    auto root = view();
    const double W = Constants::SCREEN_WIDTH();
    imageBg = std::make_shared<UIImageView>(UIImage::imageNamed("CouponRedBg"));
    root->addSubview(imageBg);
    // Takes the picture's own size, or screen width by 220 if it could not be loaded. The rows
    // start at a fixed 230 from the top and do not follow a taller picture; the fallback leaves a
    // gap of 10.
    imageBg->setFrame(CGRectMake(0, 0, imageBg->image() ? imageBg->image()->size().width : W,
                                 imageBg->image() ? imageBg->image()->size().height : 220));

    auto hint = std::make_shared<HMLabel>(uifont::font4(), ColorConstants::color2());
    hint->setText(TextConstants::showCodeWhenBuying());
    hint->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(hint);
    // The bar code is 85 high and ends 30 above the picture's bottom, so its top is at 115. The
    // hint ends at 125, which leaves 10 between them.
    hint->constraints().left(root->leftAnchor()).bottom(imageBg->bottomAnchor(), -125).width(W);

    const std::string couponId = couponDetail->couponId.value_or("");
    imageBarcode = std::make_shared<UIImageView>(getBarcodeImage(couponId, kBarcodeWidth, kBarcodeHeight));
    imageBarcode->setAccessibilityLabel(couponId);
    imageBarcode->layer().cornerRadius = 2.5;
    imageBarcode->setClipsToBounds(true);
    root->addSubview(imageBarcode);
    imageBarcode->constraints()
        .bottom(imageBg->bottomAnchor(), -30)
        .centerX(root->centerXAnchor())
        .width(kBarcodeWidth)
        .height(kBarcodeHeight);

    // The label covers the strip from 35 to 20 above the picture's bottom, while the bar code
    // reaches down to 30. They overlap by 5, and the label, added later with its own background,
    // lies on top and joins the two into one panel.
    auto number = std::make_shared<HMLabel>(uifont::font4(), ColorConstants::color3());
    number->setBackgroundColor(ColorConstants::color2());
    number->setText(couponId);
    number->setTextAlignment(NSTextAlignment::Center);
    number->layer().cornerRadius = 2.5;
    number->setClipsToBounds(true);
    root->addSubview(number);
    number->constraints()
        .bottom(imageBg->bottomAnchor(), -20)
        .centerX(root->centerXAnchor())
        .height(15)
        .width(kBarcodeWidth);
}

// Builds a full-width row at a fixed distance from the top, with its title centred vertically by
// giving the label the row's height. The caller adds the content on the right and the tap handler
// if the row needs one.
std::shared_ptr<HMButton> CouponVerificationVC::rowButton(double top, double height, const std::string& title) {
    auto root = view();
    auto row = HMButton::initWithNormalColor(ColorConstants::color2(), ColorConstants::color7());
    root->addSubview(row);
    row->constraints()
        .top(root->topAnchor(), top)
        .left(root->leftAnchor())
        .height(height)
        .width(Constants::SCREEN_WIDTH());
    auto label = std::make_shared<HMLabel>(uifont::font3(), ColorConstants::color3());
    label->setText(title);
    label->setTextAlignment(NSTextAlignment::Center);
    row->addSubview(label);
    label->constraints().top(row->topAnchor()).left(row->leftAnchor(), 15).height(height);
    // The line is 0.5 high, so this offset keeps it just inside the row: from 74.5 to 75 in a row
    // of 75.
    separator(row, height - 0.5);
    return row;
}

void CouponVerificationVC::initButtonReceipt() {
    buttonReceipt = rowButton(230, 75, TextConstants::shoppingReceipt());
    std::weak_ptr<CouponVerificationVC> weakSelf = selfAs<CouponVerificationVC>();
    // The controller owns the button and the button keeps this handler, so the capture is weak to
    // avoid a cycle.
    buttonReceipt->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonReceiptClickAction();
    });
    imageReceipt = std::make_shared<UIImageView>(UIImage::imageNamed("IcCamare"));
    imageReceipt->setAccessibilityLabel(TextConstants::shoppingReceipt());
    buttonReceipt->addSubview(imageReceipt);
    // Insets of 15 in a row of 75 leave a height of 45, which with the width below makes a square.
    imageReceipt->constraints()
        .top(buttonReceipt->topAnchor(), 15)
        .bottom(buttonReceipt->bottomAnchor(), -15)
        .right(buttonReceipt->rightAnchor(), -15)
        .width(45);
}

void CouponVerificationVC::initButtonSn() {
    // 305 is the receipt row's top plus its height, 230 + 75. Moving or resizing that row means
    // changing this number too.
    buttonSn = rowButton(305, 50, TextConstants::transactionNumber());
    textFieldSn = std::make_shared<UITextField>();
    textFieldSn->setFont(FontConstants::font14());
    textFieldSn->setTextColor(ColorConstants::color3());
    NSTextAttributes grey;
    grey.foregroundColor = ColorConstants::color4()->colorWithAlphaComponent(0.5);
    textFieldSn->setAttributedPlaceholder(NSAttributedString(TextConstants::enterTransactionNumber(), grey));
    textFieldSn->setClearButtonMode(UITextFieldViewMode::Never);
    textFieldSn->setTextAlignment(NSTextAlignment::Right);
    // This row gets no tap handler of its own; input goes to the text field, which fills the right
    // part of the row.
    buttonSn->addSubview(textFieldSn);
    textFieldSn->constraints()
        .top(buttonSn->topAnchor())
        .right(buttonSn->rightAnchor(), -15)
        .height(50)
        .width(0.65 * Constants::SCREEN_WIDTH());
}

void CouponVerificationVC::initButtonVerification() {
    auto root = view();
    std::weak_ptr<CouponVerificationVC> weakSelf = selfAs<CouponVerificationVC>();
    buttonVerification = blueButton(TextConstants::verifyNow(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonVerificationClickAction();
    });
    root->addSubview(buttonVerification);
    buttonVerification->constraints()
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .bottom(root->bottomAnchor(), -20)
        .height(44);
}

void CouponVerificationVC::buttonReceiptClickAction() {
    // The picker is created at the first tap and kept, so its delegate is set once.
    if (!imagePicker) {
        imagePicker = std::make_shared<UIImagePickerController>();
        imagePicker->setDelegate(selfAs<CouponVerificationVC>());
    }
    imagePicker->sourceType = UIImagePickerControllerSourceType::Camera;
    presentViewController(imagePicker, true);
}

void CouponVerificationVC::didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                         const UIImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    // Without an original image nothing is uploaded, and the receipt taken before still counts.
    if (!info.originalImage) return;
    // Stored before the token is requested, because getTokenFinished dereferences it. The picture
    // on screen is not replaced until the upload has succeeded.
    photo = info.originalImage;
    LoadingView::shareInstance()->showInView(view());
    LoadingView::shareInstance()->showTitle(TextConstants::uploading());
    qiniuBL = std::make_shared<QiniuBL>(uploadClient);
    qiniuBL->setDelegate(selfAs<CouponVerificationVC>());
    qiniuBL->getToken(MemberInfo::sharedMemberInfo().memberCurrentPatientId().value_or(""), kReceiptImageType);
}

void CouponVerificationVC::getTokenFinished(const std::string& token, const std::string& imgName,
                                            const std::string& imgUrl, int type) {
    // uploadFinished is not given the address, so it is kept here. It stays apart from
    // receiptImgUrl so that a picture still on its way cannot pass the check in
    // buttonVerificationClickAction.
    uploadingImgUrl_ = imgUrl;
    qiniuBL->upload(*photo, token, imgName, type);
}

void CouponVerificationVC::uploadFinished(const std::string&, int, bool succeeded) {
    // Hidden before the result is looked at, so both outcomes uncover the screen.
    LoadingView::shareInstance()->hideView();
    if (!succeeded) {
        AlertView::showMessage(HMText::uploadFailed());
        return;
    }
    // The address and the shown picture change together, so the user sees the receipt that will be
    // sent.
    receiptImgUrl = uploadingImgUrl_;
    imageReceipt->setImage(photo);
}

void CouponVerificationVC::buttonVerificationClickAction() {
    if (!couponBL) {
        couponBL = CouponBL::make();
        couponBL->setDelegate(selfAs<CouponVerificationVC>());
    }
    // Both checks come before the overlay is shown, so an early return leaves nothing to hide. The
    // receipt is checked before the number.
    if (AlertView::isEmpty(receiptImgUrl, TextConstants::uploadReceiptPhoto())) return;
    if (AlertView::isEmpty(textFieldSn->text(), TextConstants::enterTransactionNumber())) return;
    LoadingView::shareInstance()->showInView(view());
    couponBL->useCoupon(couponDetail->couponLibId.value_or(""), couponDetail->couponId.value_or(""),
                        textFieldSn->text(), receiptImgUrl);
}

void CouponVerificationVC::useCouponFinished(const PublicResponseParams&) {
    // Nothing in this class enables the button again, so the coupon cannot be sent a second time
    // from this screen.
    buttonVerification->setEnabled(false);
    buttonVerification->setTitle(TextConstants::used());
    buttonVerification->setTitleColor(uicolor::color4());
    LoadingView::shareInstance()->hideView();
}

}  // namespace coupons
