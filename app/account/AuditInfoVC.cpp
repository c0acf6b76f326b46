/*
 * Lays out the audit form, lets the user attach a certificate and submits the record. The switch
 * shows or hides the camera row and moves the done button to fit. A finished upload stores its
 * address in certificateImgUrl, which the submission reads later. Submitting runs from the field
 * check through a short delay to AuditInfoBL, and the reply comes back in saveAuditInfoFinished.
 */
#include "app/account/AuditInfoVC.h"

#include "app/account/SignInForm.h"
#include "app/core/HMText.h"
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
    initView();
}

// The rows follow a 45-point grid: the fields are added at 15, 60 and 105 and the switch row at
// 150.
void AuditInfoVC::initView() {
    initRealNameView();
    initMainStoreNameView();
    initBranchStoreNameView();
    initbuttonComplete();
    initLicensedPharmacistView();
}

void AuditInfoVC::initRealNameView() {
    textFieldRealName = signinform::addField(*view(), HMText::name(), HMText::enterYourName(), 15);
}

void AuditInfoVC::initMainStoreNameView() {
    textFieldMainStoreName = signinform::addField(*view(), HMText::pharmacy(), HMText::enterPharmacyName(), 60);
}

void AuditInfoVC::initBranchStoreNameView() {
    textFieldBranchStoreName = signinform::addField(*view(), HMText::store(), HMText::enterStoreName(), 105);
}

void AuditInfoVC::initbuttonComplete() {
    // The screen owns the button and the button owns this closure; a strong pointer here would
    // close a cycle and keep both alive.
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    buttonComplete = HMButton::initWithTitle(HMText::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonCompleteClickAction();
    });
    // With the camera hidden the button sits right under the switch row: 150 + 45 = 195.
    placeButtonComplete(195);
}

// Takes the button out and clears its constraints before placing it again, otherwise the old top
// offset would stay beside the new one. Running it repeatedly is fine, since every call starts
// from a detached button.
void AuditInfoVC::placeButtonComplete(double top) {
    buttonComplete->removeFromSuperview();
    buttonComplete->constraints().removeAll();
    signinform::placeMainButton(*view(), buttonComplete, top);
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

    // The picture and its hint are built once here but stay out of the view tree until showCamera
    // adds them.
    imageViewCamera = std::make_shared<UIImageView>(UIImage::imageNamed("IcMeCamera"));
    // In UIKit an image view ignores touches by default, so the tap recognizer needs this to fire.
    imageViewCamera->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([weakSelf](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->buttonCameraClickAction();
    });
    imageViewCamera->addGestureRecognizer(tap);
    labelCamera = std::make_shared<HMLabel>(HMLabelStyle::Style_43, HMText::uploadCertificateHint());
}

void AuditInfoVC::switchLicensedChangedAction() {
    if (switchLicensed->isOn()) {
        showCamera();
    } else {
        hideCamera();
    }
}

// The button's new offset clears the added views: the picture ends at 195 + 55 = 250, the hint
// runs from 270 to 283, and 20 points of space give 303.
void AuditInfoVC::showCamera() {
    auto root = view();
    root->addSubview(imageViewCamera);
    imageViewCamera->constraints().width(55).height(55).centerX(root->centerXAnchor()).top(root->topAnchor(), 195);
    root->addSubview(labelCamera);
    labelCamera->constraints().top(imageViewCamera->bottomAnchor(), 20).height(13).centerX(root->centerXAnchor());
    placeButtonComplete(303);
}

// Only the views go; photo and certificateImgUrl keep their values, so switching back on shows the
// same picture.
void AuditInfoVC::hideCamera() {
    imageViewCamera->removeFromSuperview();
    labelCamera->removeFromSuperview();
    placeButtonComplete(195);
}

void AuditInfoVC::buttonCameraClickAction() {
    // Made on the first tap and reused afterwards; holding it in a member keeps it alive after
    // this method returns.
    if (!photoUpload)
        photoUpload = PhotoUpload::make(selfAs<AuditInfoVC>(), ImageType::CERTIFICATE, &AuditInfoVC::certificateUploaded);
    photoUpload->choose();
}

// Keeps the picture and its address in step: both change together, and the picture replaces the
// camera icon or the earlier photo.
void AuditInfoVC::certificateUploaded(const std::shared_ptr<UIImage>& picture, const std::string& url) {
    photo = picture;
    certificateImgUrl = url;
    imageViewCamera->setImage(photo);
}

void AuditInfoVC::buttonCompleteClickAction() {
    const std::string& empty = HMText::cannotBeEmpty();
    // An empty field ends the submission here, before the loading view appears or anything is
    // sent.
    if (!signinform::filled({{textFieldRealName.get(), HMText::name() + empty},
                             {textFieldMainStoreName.get(), HMText::pharmacy() + empty},
                             {textFieldBranchStoreName.get(), HMText::store() + empty}}))
        return;
    signinform::endEditing({textFieldRealName.get(), textFieldMainStoreName.get(), textFieldBranchStoreName.get()});
    LoadingView::shareInstance()->showInView(view());
    // Each submission gets a new AuditInfoBL. The member has to own it, because the delayed call
    // below uses it after this method has returned.
    auditInfoBL = std::make_shared<AuditInfoBL>();
    auditInfoBL->setDelegate(selfAs<AuditInfoVC>());
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    // The field texts and the certificate address are read when the delay ends, not at the tap. If
    // the screen is gone by then, nothing is sent.
    delay(0.5, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->auditInfoBL->saveAuditInfo(self->textFieldRealName->text(), self->textFieldMainStoreName->text(),
                                         self->textFieldBranchStoreName->text(), self->certificateImgUrl);
    });
}

// The reply's content is not needed, as refused requests do not get this far.
void AuditInfoVC::saveAuditInfoFinished(const PublicResponseParams&) {
    LoadingView::shareInstance()->hideView();
    std::weak_ptr<AuditInfoVC> weakSelf = selfAs<AuditInfoVC>();
    // The status changes and the screen closes only once the alert is confirmed; the weak pointer
    // covers a screen that has gone away meanwhile.
    AlertView::sharedInstance()->showAlert(HMText::auditSubmitted(), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->userInfo().setAuditStatus(1);
        self->back();
    });
}
