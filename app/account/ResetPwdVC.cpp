#include "app/account/ResetPwdVC.h"

#include "app/core/HMText.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "restcodes/ErrorCode.h"

using namespace platform;

void ResetPwdVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    buildForm(TextConstants::forgotPassword(), HMText::enterNewPassword());
    pwdBL = std::make_shared<PwdBL>();
    auto root = view();
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    buttonComplete = HMButton::initWithTitle(HMText::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonCompleteClickAction();
    });
    root->addSubview(buttonComplete);
    buttonComplete->constraints()
        .top(textFieldPwd->bottomAnchor(), 20)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);

    buttonLogin = std::make_shared<HMButton>();
    buttonLogin->setTitle(TextConstants::loginNow());
    buttonLogin->titleLabel()->setFont(FontConstants::font13());
    buttonLogin->setTitleColor(uicolor::color1());
    buttonLogin->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
    root->addSubview(buttonLogin);
    buttonLogin->constraints().top(buttonComplete->bottomAnchor(), 20).centerX(root->centerXAnchor()).height(13);
}

void ResetPwdVC::captchaRefused(std::int64_t error) {
    if (error != ErrorCode::accountNotRegistered) return;
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    alertThen(HMText::notRegistered(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->back();
    });
}

void ResetPwdVC::buttonCompleteClickAction() {
    if (!formFilled()) return;
    endEditing();
    pwdBL->setDelegate(selfAs<ResetPwdVC>());
    pwdBL->updatePwd(textFieldAccount->text(), textFieldPwd->text(), textFieldCaptcha->text());
    LoadingView::shareInstance()->showInView(view());
}

void ResetPwdVC::updatePwdFinished(const PublicResponseParams& prp) {
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
    delay(0.5, [weakSelf, prp] {
        if (auto self = weakSelf.lock()) self->showOutcome(prp);
    });
}

void ResetPwdVC::showOutcome(const PublicResponseParams& prp) {
    LoadingView::shareInstance()->hideView();
    std::weak_ptr<ResetPwdVC> weakSelf = selfAs<ResetPwdVC>();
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
