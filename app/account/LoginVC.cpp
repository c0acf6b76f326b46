/*
 * Takes an account and a password, hands them to LoginManager and acts on the code that comes
 * back. A tap on the login button checks the fields, raises the overlay and sends; loginFinished
 * lowers the overlay and picks the next step. Registration and password reset are plain pushes
 * onto the navigation stack.
 */
#include "app/account/LoginVC.h"

#include "app/account/RegistVC.h"
#include "app/account/ResetPwdVC.h"
#include "app/account/SignInForm.h"
#include "app/core/BuildSettings.h"
#include "app/core/HMText.h"
#include "app/screens/LoginManager.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/LoadingView.h"
#include "platform/foundation/Digest.h"
#include "restcodes/ErrorCode.h"

using namespace platform;

void LoginVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
    setNavBackgroundColor(UIColor::blackColor());
    setNavTitle(HMText::login());
    view()->setBackgroundColor(uicolor::color2());
    initView();
}

// The order matters: the login button is placed by the password field and the registration link by
// the login button, so each must exist before the next is made.
void LoginVC::initView() {
    initAccountView();
    initPwdView();
    initButtonLoginAndRegist();
}

void LoginVC::initAccountView() {
    textFieldAccount = signinform::addPhoneField(*view(), HMText::account(), HMText::yourPhoneNumber());
}

void LoginVC::initPwdView() {
    textFieldPwd = signinform::addField(*view(), HMText::password(), HMText::enterPassword(), 60);
    textFieldPwd->setSecureTextEntry(true);
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    buttonForgetPwd = HMButton::initWithImage(UIImage::imageNamed("ForgetPwd"));
    buttonForgetPwd->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonForgetPwdClickAction();
    });
    auto container = std::make_shared<UIView>(CGRectMake(0, 0, 22.5, 15));
    container->addSubview(buttonForgetPwd);
    textFieldPwd->setRightView(container);
    // The forgotten-password icon gives way while the user types and returns when editing ends.
    textFieldPwd->setRightViewMode(UITextFieldViewMode::UnlessEditing);
}

void LoginVC::initButtonLoginAndRegist() {
    auto root = view();
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    buttonLogin = HMButton::initWithTitle(HMText::login(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
    signinform::placeMainButton(*root, buttonLogin, *textFieldPwd);
    buttonRegist = signinform::addLink(*root, HMText::registerNow(), *buttonLogin, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonRegistClickAction();
    });
}

void LoginVC::buttonLoginClickAction() {
    // With debug on, both fields are overwritten before the check, so whatever was typed is not
    // used.
    if (IS_DEBUG()) {
        textFieldAccount->setText(TEST_ACCOUNT());
        textFieldPwd->setText(TEST_PASSWORD());
    }
    // Stands before the overlay is shown, so this early return leaves nothing on the screen to
    // take down.
    if (!signinform::filled({{textFieldAccount.get(), HMText::accountEmpty()},
                             {textFieldPwd.get(), HMText::passwordEmpty()}}))
        return;
    signinform::endEditing({textFieldAccount.get(), textFieldPwd.get()});
    LoadingView::shareInstance()->showInView(view(), HMText::loggingIn());
    // The request can outlast the screen. The weak reference lets the screen go, and a reply that
    // arrives afterwards is dropped.
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    LoginManager::sharedInstance()->login(textFieldAccount->text(), md5HexUppercase(textFieldPwd->text()),
                                          [weakSelf](std::int64_t code, bool success) {
                                              if (auto self = weakSelf.lock()) self->loginFinished(code, success);
                                          });
}

// The overlay goes first, in every outcome, so that it does not cover an alert or the main screen.
// The two known codes are tested before the success flag; a failure with another code ends here
// without a message from this method.
void LoginVC::loginFinished(std::int64_t code, bool success) {
    LoadingView::shareInstance()->hideView();
    if (code == ErrorCode::accountNotRegistered) {
        std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
        // The registration opens from the alert's action, not at once. The shared alert may hold
        // that action longer than this screen lives, hence the weak capture.
        AlertView::sharedInstance()->showAlert(HMText::accountNotRegistered(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->pushTo(std::make_shared<RegistVC>());
        });
    } else if (code == ErrorCode::wrongPassword) {
        AlertView::showAlert(HMText::passwordWrongRetry());
        // Puts the cursor back into the password field, as editing was ended before the request;
        // the account need not be typed again.
        textFieldPwd->becomeFirstResponder();
    } else if (success) {
        LoginManager::sharedInstance()->showMainTabBar(selfAs<LoginVC>());
    }
}

void LoginVC::buttonRegistClickAction() { pushTo(std::make_shared<RegistVC>()); }

void LoginVC::buttonForgetPwdClickAction() { pushTo(std::make_shared<ResetPwdVC>()); }
