/*
 * Resets a forgotten password with the same form pieces as registration: account, code and new
 * password. The complete button checks the form, sends all three values through PwdBL and shows
 * the loading view; the reply comes back to updatePwdFinished and is shown after a short delay.
 * Success leads back to the previous screen, while a wrong code keeps the form open.
 */
#include "app/account/ResetPwdVC.h"

#include "app/account/SignInForm.h"
#include "app/core/HMText.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "restcodes/ErrorCode.h"

using namespace platform;

void ResetPwdVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    prepareForm(TextConstants::forgotPassword());
    pwdBL = std::make_shared<PwdBL>();
    initView();
}

void ResetPwdVC::initView() {
    initAccountView();
    initCaptchaView();
    initPwdView(HMText::enterNewPassword());
    initButtonLoginAndComplete();
}

void ResetPwdVC::initButtonLoginAndComplete() {
    auto root = view();
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    buttonComplete = HMButton::initWithTitle(HMText::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonCompleteClickAction();
    });
    signinform::placeMainButton(*root, buttonComplete, *textFieldPwd);
    // The link is anchored to buttonComplete, so that button is created and placed first.
    buttonLogin = signinform::addLink(*root, TextConstants::loginNow(), *buttonComplete, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
}

void ResetPwdVC::captchaRefused(std::int64_t error) {
    // The reverse of registration: here the number must already have an account, and an unknown
    // one is sent back after the alert.
    if (error != ErrorCode::accountNotRegistered) return;
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    alertThen(HMText::notRegistered(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->back();
    });
}

void ResetPwdVC::buttonCompleteClickAction() {
    // An incomplete form stops before the keyboard is dismissed or anything is sent.
    if (!formFilled()) return;
    endEditing();
    pwdBL->setDelegate(selfAs<ResetPwdVC>());
    pwdBL->updatePwd(textFieldAccount->text(), textFieldPwd->text(), textFieldCaptcha->text());
    LoadingView::shareInstance()->showInView(view());
}

void ResetPwdVC::updatePwdFinished(const PublicResponseParams& prp) {
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    // The weak reference covers a screen closed during the half second wait; its outcome is then
    // dropped.
    delay(0.5, [weakSelf, prp] {
        if (auto self = weakSelf.lock()) self->showOutcome(prp);
    });
}

void ResetPwdVC::showOutcome(const PublicResponseParams& prp) {
    LoadingView::shareInstance()->hideView();
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    // A missing success value counts as failure, and a missing error as 0.
    if (prp.success.value_or(false)) {
        alertThen(HMText::passwordChanged(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->back();
        });
    } else if (prp.error.value_or(0) == ErrorCode::wrongCaptcha) {
        alertThen(HMText::captchaWrong(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->textFieldCaptcha->becomeFirstResponder();
        });
    }
}
