/*
 * Shows a staff member's QR card. viewDidLoad asks the business logic for the image address by
 * user name, then builds the hint, a placeholder image and the store line. The address comes back
 * through getQrImgUrlFinished, which loads the picture into the same image view and hides the
 * loading view when that ends.
 */
#include "app/members/QrCodeVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

// The image view exists from construction on, so getQrImgUrlFinished has a target whenever the
// address arrives.
QrCodeVC::QrCodeVC() : qrImg(std::make_shared<UIImageView>()) {}

// A missing main store gives "--" even when a branch is known; a missing branch leaves the dot at
// the end, as in "A·".
std::string QrCodeVC::storeLine(const UserInfo& userInfo) {
    auto mainStore = userInfo.mainStoreName();
    if (!mainStore) return "--";
    return *mainStore + "·" + userInfo.branchStoreName().value_or("");
}

void QrCodeVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::qrCard());
    view()->setBackgroundColor(ColorConstants::color2());
    qrCodeBL = QrCodeBL::make();
    qrCodeBL->setDelegate(selfAs<QrCodeVC>());
    qrCodeBL->getQrImgUrl(userInfo().userName().value_or(""));
    LoadingView::shareInstance()->showInView(view());
    initView();
}

void QrCodeVC::initView() {
    auto root = view();
    const double side = Constants::SCREEN_WIDTH() - 150;
    // The image is centred, so a quarter of the spare height is half the strip above it: a side of
    // 225 in a height of 625 spares 400, with 200 above the image and a margin of 100.
    const double margin = (Constants::CONTENT_HEIGHT() - side) / 4;

    auto hint = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    hint->setText(TextConstants::qrCardHint());
    hint->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(hint);
    hint->constraints().left(root->leftAnchor(), 15).right(root->rightAnchor(), -15).top(root->topAnchor(), margin);

    qrImg->setImage(UIImage::imageNamed("QrDefault"));
    root->addSubview(qrImg);
    qrImg->constraints().width(side).height(side).centerX(root->centerXAnchor()).centerY(root->centerYAnchor());

    auto store = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    store->setText(storeLine(userInfo()));
    store->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(store);
    store->constraints()
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .bottom(root->bottomAnchor(), -margin);
}

void QrCodeVC::getQrImgUrlFinished(const std::string& address) {
    qrImgUrl = address;
    setImageWithURL(qrImg, address, UIImage::imageNamed("QrDefault"), [] { LoadingView::shareInstance()->hideView(); });
}
