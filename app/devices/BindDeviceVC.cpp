/*
 * Whether deviceModel is set decides what the bar item and the button do, and it is tested again
 * at each tap. A typed or scanned number passes the empty check and goes to deviceBL, while
 * unbinding first goes through an alert. Each request puts up the loading view, and the matching
 * finished callback takes it down, changes deviceModel and then redraws the button title and bar
 * item from the new state. deviceType must be set before the view loads, since the hint and the
 * picture are chosen only then.
 */
#include "app/devices/BindDeviceVC.h"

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

// The value of reply.error that stands for a successful bind, so success arrives in the same field
// as the failure codes.
constexpr std::int64_t kBound = 200;

// An unknown or missing type gives an empty hint, so the label stays blank.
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

// The icon is chosen when this runs, so it must be called again after every change of deviceModel.
// The weak capture keeps the item's action from holding the screen alive.
void BindDeviceVC::setRightItem() {
    std::weak_ptr<BindDeviceVC> weakSelf = selfAs<BindDeviceVC>();
    addRightBarButtonItemWithImage(UIImage::imageNamed(deviceModel ? "IcDelete" : "IcScan"), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonClickAction();
    });
}

// The order matters: the button is constrained to the field's bottom edge and the intro to the
// button's, so each must exist before the next is laid out.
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
    // The picture's name is the type with "Code" added: "BlissBp" shows "BlissBpCode".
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

// Made at the first request and then kept, so binding and unbinding share one object whose
// delegate is set once.
void BindDeviceVC::ensureBL() {
    if (deviceBL) return;
    deviceBL = devices::DeviceBL::make();
    deviceBL->setDelegate(selfAs<BindDeviceVC>());
}

void BindDeviceVC::buttonBindClickAction() {
    if (deviceModel) {
        showUnbindAlert();
        return;
    }
    // An empty field ends the attempt here, before a request is made or the loading view covers
    // the screen.
    if (AlertView::isEmpty(textFieldImei->text(), TextConstants::enterDeviceNumber())) return;
    ensureBL();
    deviceBL->bindDevice(textFieldImei->text(), getType());
    LoadingView::shareInstance()->showInView(view());
}

// Nothing is sent from here; the request waits for alertViewClickedButtonAtIndex.
void BindDeviceVC::showUnbindAlert() {
    unbindAlert_ = std::make_shared<UIAlertView>(TextConstants::systemTip(), TextConstants::confirmUnbindDevice(),
                                                 selfAs<BindDeviceVC>(), TextConstants::cancel(),
                                                 std::vector<std::string>{TextConstants::ok()});
    unbindAlert_->show();
}

// The number in the field is sent, as it stands by now.
void BindDeviceVC::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    // The alert has one button besides cancel, so any other index means the unbinding was
    // confirmed.
    if (buttonIndex == alertView.cancelButtonIndex()) return;
    ensureBL();
    deviceBL->unbindDevice(textFieldImei->text(), getType());
    LoadingView::shareInstance()->showInView(view());
}

// A scanned code takes the same path as a tap on the button, so it is bound at once without a
// further tap.
void BindDeviceVC::codeDidScan(const std::string& text) {
    textFieldImei->setText(text);
    buttonBindClickAction();
}

// The reply's code alone decides; "success" is not looked at.
void BindDeviceVC::bindDeviceFinished(const PublicResponseParams& reply) {
    // Hidden before the code is examined, so the loading view goes away whatever the reply says.
    LoadingView::shareInstance()->hideView();
    const std::int64_t code = reply.error.value_or(0);
    if (code == ErrorCode::deviceAlreadyBound) {
        AlertView::showAlert(TextConstants::bindFailedAlreadyBound());
    } else if (code == ErrorCode::deviceNotFound) {
        AlertView::showAlert(TextConstants::bindFailedNotFound());
    } else if (code == kBound) {
        // An empty record is enough, because from here on only its presence is tested; the number
        // to unbind is still in the text field. It must be set before setRightItem, which reads it
        // to choose the delete icon.
        deviceModel = std::make_shared<DeviceModel>();
        setRightItem();
        buttonBind->setTitle(TextConstants::unbind());
        setPopVCClass(screenClass<DeviceListVC>());
        AlertView::showAlert(TextConstants::bindSucceeded());
    }
}

void BindDeviceVC::unbindDeviceFinished(const PublicResponseParams&) {
    LoadingView::shareInstance()->hideView();
    // Cleared before setRightItem runs, so that the scan icon comes back and the next tap binds.
    deviceModel.reset();
    textFieldImei->setText("");
    buttonBind->setTitle(TextConstants::bind());
    setRightItem();
    // Takes back the return to the device list that a successful bind had set.
    setPopVCClass(nullptr);
    AlertView::showAlert(TextConstants::unbindSucceeded());
}
