#include "app/account/AuditInfoVC.h"

#include "app/account/PhotoSource.h"
#include "app/core/HMText.h"
#include "app/screens/upload/QiniuManager.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/LoadingView.h"
#include "platform/ui/UIGestureRecognizer.h"

using namespace platform;

void AuditInfoVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(HMText::realNameAuth());
    setHidesBottomBarWhenPushed(true);
    view()->setBackgroundColor(uicolor::color2());
    textFieldRealName = addField(HMText::name(), HMText::enterYourName(), 15);
    textFieldMainStoreName = addField(HMText::pharmacy(), HMText::enterPharmacyName(), 60);
    textFieldBranchStoreName = addField(HMText::store(), HMText::enterStoreName(), 105);
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    buttonComplete = HMButton::initWithTitle(HMText::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonCompleteClickAction();
    });
    placeButtonComplete(195);
    initLicensedPharmacistView();
}

std::shared_ptr<HMTextField> AuditInfoVC::addField(const std::string& title, const std::string& placeholder,
                                                   double top) {
    auto root = view();
    auto field = HMTextField::create(title, placeholder);
    root->addSubview(field);
    field->constraints()
        .top(root->topAnchor(), top)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(45);
    return field;
}

void AuditInfoVC::placeButtonComplete(double top) {
    auto root = view();
    buttonComplete->removeFromSuperview();
    buttonComplete->constraints().removeAll();
    root->addSubview(buttonComplete);
    buttonComplete->constraints()
        .top(root->topAnchor(), top)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);
}

void AuditInfoVC::initLicensedPharmacistView() {
    auto root = view();
    auto label = std::make_shared<HMLabel>(HMLabelStyle::Style_33, HMText::licensedPharmacist());
    root->addSubview(label);
    label->constraints().top(root->topAnchor(), 150).left(root->leftAnchor(), 15).height(45);

    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    switchLicensed = std::make_shared<UISwitch>();
    switchLicensed->onTintColor = uicolor::colorBlueDefault();
    switchLicensed->addTarget(UIControlEvents::ValueChanged, [weakSelf] {
        if (auto self = weakSelf.lock()) self->switchLicensedChangedAction();
    });
    root->addSubview(switchLicensed);
    switchLicensed->constraints().top(root->topAnchor(), 157.5).right(root->rightAnchor(), -15);

    imageViewCamera = std::make_shared<UIImageView>(UIImage::imageNamed("IcMeCamera"));
    imageViewCamera->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([weakSelf](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->buttonCameraClickAction();
    });
    imageViewCamera->addGestureRecognizer(tap);
    labelCamera = std::make_shared<HMLabel>(HMLabelStyle::Style_44, HMText::uploadCertificateHint());
}

void AuditInfoVC::switchLicensedChangedAction() {
    if (switchLicensed->isOn()) {
        showCamera();
    } else {
        hideCamera();
    }
}

void AuditInfoVC::showCamera() {
    auto root = view();
    root->addSubview(imageViewCamera);
    imageViewCamera->constraints().width(55).height(55).centerX(root->centerXAnchor()).top(root->topAnchor(), 195);
    root->addSubview(labelCamera);
    labelCamera->constraints().top(imageViewCamera->bottomAnchor(), 20).height(13).centerX(root->centerXAnchor());
    placeButtonComplete(303);
}

void AuditInfoVC::hideCamera() {
    imageViewCamera->removeFromSuperview();
    labelCamera->removeFromSuperview();
    placeButtonComplete(195);
}

void AuditInfoVC::buttonCameraClickAction() {
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    presentPhotoSource(selfAs<AuditInfoVC>(), selfAs<AuditInfoVC>(), [weakSelf](auto picker) {
        if (auto self = weakSelf.lock()) self->imagePicker = std::move(picker);
    });
}

void AuditInfoVC::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    auto picture = info.originalImage;
    if (!picture) return;
    const std::string patientId = userInfo().patientId().value_or("");
    if (patientId.empty()) {
        AlertView::showMessage(HMText::uploadFailed());
        return;
    }
    LoadingView::shareInstance()->showInView(view(), HMText::uploading());
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    QiniuManager::sharedInstance()->upload(picture, patientId, ImageType::CERTIFICATE,
                                           [weakSelf, picture](const std::optional<std::string>& url) {
                                               if (auto self = weakSelf.lock()) self->uploadFinished(picture, url);
                                           });
}

void AuditInfoVC::uploadFinished(const std::shared_ptr<UIImage>& picture, const std::optional<std::string>& url) {
    LoadingView::shareInstance()->hideView();
    if (!url) {
        AlertView::showMessage(HMText::uploadFailed());
        return;
    }
    photo = picture;
    certificateImgUrl = *url;
    imageViewCamera->setImage(photo);
}

void AuditInfoVC::buttonCompleteClickAction() {
    const std::string& empty = HMText::cannotBeEmpty();
    if (AlertView::isEmpty(textFieldRealName->text(), HMText::name() + empty)) return;
    if (AlertView::isEmpty(textFieldMainStoreName->text(), HMText::pharmacy() + empty)) return;
    if (AlertView::isEmpty(textFieldBranchStoreName->text(), HMText::store() + empty)) return;
    textFieldRealName->resignFirstResponder();
    textFieldMainStoreName->resignFirstResponder();
    textFieldBranchStoreName->resignFirstResponder();
    LoadingView::shareInstance()->showInView(view());
    auditInfoBL = std::make_shared<AuditInfoBL>();
    auditInfoBL->setDelegate(selfAs<AuditInfoVC>());
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    delay(0.5, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->auditInfoBL->saveAuditInfo(self->textFieldRealName->text(), self->textFieldMainStoreName->text(),
                                         self->textFieldBranchStoreName->text(), self->certificateImgUrl);
    });
}

void AuditInfoVC::saveAuditInfoFinished(const PublicResponseParams&) {
    LoadingView::shareInstance()->hideView();
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    AlertView::sharedInstance()->showAlert(HMText::auditSubmitted(), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->userInfo().setAuditStatus(1);
        self->back();
    });
}

void AuditInfoVC::requestFailed(const ReplyFailure&) { LoadingView::shareInstance()->hideView(); }
