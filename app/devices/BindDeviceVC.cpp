#include "app/devices/BindDeviceVC.h"

#include "app/core/BaseEngine.h"
#include "app/devices/DeviceListVC.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"
#include "restcodes/ErrorCode.h"

using namespace platform;

namespace {

constexpr std::int64_t kBound = 200;

std::string hintOf(const std::string& deviceType) {
    if (deviceType == "BlissBp") return TextConstants::bpDeviceNumberHint1();
    if (deviceType == "BiolandBp") return TextConstants::bpDeviceNumberHint2();
    if (deviceType == "BiolandBg") return TextConstants::bsDeviceNumberHint();
    return "";
}

}  // namespace

void BindDeviceVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::bindDevice());
    setRightItem();
    view()->setBackgroundColor(ColorConstants::color2());
    initView();
}

void BindDeviceVC::setRightItem() {
    std::weak_ptr<BindDeviceVC> weakSelf = selfAs<BindDeviceVC>();
    addRightBarButtonItemWithImage(UIImage::imageNamed(deviceModel ? "IcDelete" : "IcScan"), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonClickAction();
    });
}

void BindDeviceVC::initView() {
    initTextFieldImei();
    initButtonBind();
    initIntroView();
}

void BindDeviceVC::initTextFieldImei() {
    auto root = view();
    textFieldImei = std::make_shared<UITextField>();
    textFieldImei->layer().borderColor = ColorConstants::color3();
    textFieldImei->layer().borderWidth = 0.5;
    textFieldImei->layer().cornerRadius = 5;
    textFieldImei->layer().masksToBounds = true;
    if (deviceModel) textFieldImei->setText(deviceModel->imei.value_or(""));
    root->addSubview(textFieldImei);
    textFieldImei->constraints()
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .top(root->topAnchor(), 15)
        .height(45);
}

void BindDeviceVC::initButtonBind() {
    auto root = view();
    buttonBind = HMButton::initWithNormalColor(ColorConstants::colorBlueDefault(), ColorConstants::colorBluePress());
    buttonBind->titleLabel()->setFont(FontConstants::font15());
    buttonBind->setTitleColor(ColorConstants::color2());
    buttonBind->layer().cornerRadius = 2.5;
    buttonBind->layer().masksToBounds = true;
    buttonBind->setTitle(deviceModel ? TextConstants::unbind() : TextConstants::bind());
    std::weak_ptr<BindDeviceVC> weakSelf = selfAs<BindDeviceVC>();
    buttonBind->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonBindClickAction();
    });
    root->addSubview(buttonBind);
    buttonBind->constraints()
        .top(textFieldImei->bottomAnchor(), 15)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);
}

void BindDeviceVC::initIntroView() {
    auto root = view();
    auto note = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    note->setText(TextConstants::whereIsDeviceNumber());
    root->addSubview(note);
    note->constraints()
        .top(buttonBind->bottomAnchor(), 15)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15);
    auto hint = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color3());
    hint->setNumberOfLines(0);
    hint->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    hint->setText(hintOf(deviceType.value_or("")));
    root->addSubview(hint);
    hint->constraints().top(note->bottomAnchor()).left(root->leftAnchor(), 15).right(root->rightAnchor(), -15);
    auto picture = std::make_shared<UIImageView>(UIImage::imageNamed(deviceType.value_or("") + "Code"));
    root->addSubview(picture);
    picture->constraints().centerX(root->centerXAnchor()).top(hint->bottomAnchor(), 10);
    if (Constants::IS_SMALL_SCREEN()) picture->constraints().width(200).height(200);
}

void BindDeviceVC::rightBarButtonClickAction() {
    if (deviceModel) {
        showUnbindAlert();
        return;
    }
    auto scanner = std::make_shared<ZPScanCodeVC>();
    scanner->delegate = selfAs<BindDeviceVC>();
    pushTo(scanner);
}

void BindDeviceVC::ensureBL() {
    if (deviceBL) return;
    deviceBL = devices::DeviceBL::make();
    deviceBL->setDelegate(selfAs<BindDeviceVC>());
}

void BindDeviceVC::requestStarted() {
    requesting_ = true;
    LoadingView::shareInstance()->showInView(view());
}

void BindDeviceVC::requestEnded() {
    requesting_ = false;
    LoadingView::shareInstance()->hideView();
}

void BindDeviceVC::buttonBindClickAction() {
    if (requesting_) return;
    if (deviceModel) {
        showUnbindAlert();
        return;
    }
    if (AlertView::isEmpty(textFieldImei->text(), TextConstants::enterDeviceNumber())) return;
    ensureBL();
    if (deviceBL->bindDevice(textFieldImei->text(), getType())) requestStarted();
}

void BindDeviceVC::showUnbindAlert() {
    if (requesting_) return;
    unbindAlert_ = std::make_shared<UIAlertView>(TextConstants::systemTip(), TextConstants::confirmUnbindDevice(),
                                                 selfAs<BindDeviceVC>(), TextConstants::cancel(),
                                                 std::vector<std::string>{TextConstants::ok()});
    unbindAlert_->show();
}

// The bound record's number is sent, whatever the field shows by now.
void BindDeviceVC::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (buttonIndex == alertView.cancelButtonIndex() || !deviceModel || requesting_) return;
    ensureBL();
    if (deviceBL->unbindDevice(deviceModel->imei.value_or(""), getType())) requestStarted();
}

void BindDeviceVC::codeDidScan(const std::string& text) {
    if (requesting_ || deviceModel) return;
    textFieldImei->setText(text);
    buttonBindClickAction();
}

void BindDeviceVC::bindDeviceFinished(const PublicResponseParams& reply) {
    requestEnded();
    const std::int64_t code = reply.error.value_or(0);
    if (code == ErrorCode::deviceAlreadyBound) {
        AlertView::showAlert(TextConstants::bindFailedAlreadyBound());
    } else if (code == ErrorCode::deviceNotFound) {
        AlertView::showAlert(TextConstants::bindFailedNotFound());
    } else if (code == kBound) {
        deviceModel = std::make_shared<DeviceModel>();
        deviceModel->imei = textFieldImei->text();
        deviceModel->type = getType();
        deviceModel->setDeviceModel();
        setRightItem();
        buttonBind->setTitle(TextConstants::unbind());
        setPopVCClass(screenClass<DeviceListVC>());
        AlertView::showAlert(TextConstants::bindSucceeded());
    } else {
        AlertView::showAlert(std::string(BaseEngine::errorText(code).value_or(kBindFailed)));
    }
}

void BindDeviceVC::unbindDeviceFinished(const PublicResponseParams&) {
    requestEnded();
    deviceModel.reset();
    textFieldImei->setText("");
    buttonBind->setTitle(TextConstants::bind());
    setRightItem();
    setPopVCClass(nullptr);
    AlertView::showAlert(TextConstants::unbindSucceeded());
}

// The toast has said why; the loading overlay goes with a refusal or its own
// time-out, and the screen takes the next tap again.
void BindDeviceVC::requestFailed(const ReplyFailure&) { requesting_ = false; }
