/*
 * Puts the registration form together from the pieces CaptchaFormVC offers and handles the two
 * replies specific to it: a refused code request and the result of the registration. Success and
 * an already registered number both end in an alert followed by going back.
 */
#include "app/account/RegistVC.h"

#include "app/account/SignInForm.h"
#include "app/core/HMText.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/LoadingView.h"
#include "restcodes/ErrorCode.h"

void RegistVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    prepareForm(HMText::register_());
    registBL = std::make_shared<RegistBL>();
    initView();
}

void RegistVC::initView() {
    initAccountView();
    initCaptchaView();
    // The password field has to exist before initButtonRegist, which dereferences it to place the
    // button.
    initPwdView(HMText::enterPassword());
    initButtonRegist();
}

void RegistVC::initButtonRegist() {
    std::weak_ptr<RegistVC> weakSelf = selfAs<RegistVC>();
    buttonRegist = HMButton::initWithTitle(HMText::register_(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonRegistClickAction();
    });
    signinform::placeMainButton(*view(), buttonRegist, *textFieldPwd);
}

void RegistVC::captchaRefused(std::int64_t error) {
    // Only the already registered error is handled here; any other code returns without an alert
    // from this method.
    if (error != ErrorCode::alreadyRegistered) return;
    std::weak_ptr<RegistVC> weakSelf = selfAs<RegistVC>();
    alertThen(HMText::alreadyRegistered(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->back();
    });
}

void RegistVC::buttonRegistClickAction() {
    if (!formFilled()) return;
    endEditing();
    registBL->setDelegate(selfAs<RegistVC>());
    registBL->regist(textFieldAccount->text(), textFieldPwd->text(), textFieldCaptcha->text());
    LoadingView::shareInstance()->showInView(view());
}

void RegistVC::registFinished(const PublicResponseParams& prp) {
    std::weak_ptr<RegistVC> weakSelf = selfAs<RegistVC>();
    // The parameters are copied into the closure, since it runs half a second after this call has
    // returned.
    delay(0.5, [weakSelf, prp] {
        if (auto self = weakSelf.lock()) self->showOutcome(prp);
    });
}

void RegistVC::showOutcome(const PublicResponseParams& prp) {
    LoadingView::shareInstance()->hideView();
    std::weak_ptr<RegistVC> weakSelf = selfAs<RegistVC>();
    if (prp.success.value_or(false)) {
        alertThen(HMText::registerSuccess(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->back();
        });
    } else if (prp.error.value_or(0) == ErrorCode::wrongCaptcha) {
        alertThen(HMText::captchaWrong(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->textFieldCaptcha->becomeFirstResponder();
        });
    }
}
