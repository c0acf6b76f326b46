#include "app/account/LoginVC.h"

#include "app/account/RegistVC.h"
#include "app/account/ResetPwdVC.h"
#include "app/core/BuildSettings.h"
#include "app/core/HMText.h"
#include "app/screens/LoginManager.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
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

void LoginVC::initView() {
    initAccountView();
    initPwdView();
    initButtonLoginAndRegist();
}

void LoginVC::initAccountView() {
    auto root = view();
    textFieldAccount = HMTextField::create(HMText::account(), HMText::yourPhoneNumber());
    textFieldAccount->setKeyboardType(UIKeyboardType::NumberPad);
    root->addSubview(textFieldAccount);
    textFieldAccount->constraints()
        .top(root->topAnchor(), 15)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(45);
}

void LoginVC::initPwdView() {
    auto root = view();
    textFieldPwd = HMTextField::create(HMText::password(), HMText::enterPassword());
    textFieldPwd->setSecureTextEntry(true);
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    buttonForgetPwd = HMButton::initWithImage(UIImage::imageNamed("ForgetPwd"));
    buttonForgetPwd->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonForgetPwdClickAction();
    });
    auto container = std::make_shared<UIView>(CGRectMake(0, 0, 22.5, 15));
    container->addSubview(buttonForgetPwd);
    textFieldPwd->setRightView(container);
    textFieldPwd->setRightViewMode(UITextFieldViewMode::UnlessEditing);
    root->addSubview(textFieldPwd);
    textFieldPwd->constraints()
        .top(root->topAnchor(), 60)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(45);
}

void LoginVC::initButtonLoginAndRegist() {
    auto root = view();
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    buttonLogin = HMButton::initWithTitle(HMText::login(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
    root->addSubview(buttonLogin);
    buttonLogin->constraints()
        .top(textFieldPwd->bottomAnchor(), 20)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);

    buttonRegist = std::make_shared<HMButton>();
    buttonRegist->setTitle(HMText::registerNow());
    buttonRegist->titleLabel()->setFont(FontConstants::font13());
    buttonRegist->setTitleColor(uicolor::color1());
    buttonRegist->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonRegistClickAction();
    });
    root->addSubview(buttonRegist);
    buttonRegist->constraints().top(buttonLogin->bottomAnchor(), 20).centerX(root->centerXAnchor()).height(13);
}

void LoginVC::buttonLoginClickAction() {
    if (IS_DEBUG()) {
        textFieldAccount->setText(TEST_ACCOUNT());
        textFieldPwd->setText(TEST_PASSWORD());
    }
    const std::string account = textFieldAccount->text();
    const std::string password = textFieldPwd->text();
    if (AlertView::isEmpty(account, HMText::accountEmpty())) return;
    if (AlertView::isEmpty(password, HMText::passwordEmpty())) return;
    textFieldAccount->resignFirstResponder();
    textFieldPwd->resignFirstResponder();
    LoadingView::shareInstance()->showInView(view(), HMText::loggingIn());
    std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
    LoginManager::sharedInstance()->login(account, md5HexUppercase(password),
                                          [weakSelf](std::int64_t code, bool success) {
                                              if (auto self = weakSelf.lock()) self->loginFinished(code, success);
                                          });
}

void LoginVC::loginFinished(std::int64_t code, bool success) {
    LoadingView::shareInstance()->hideView();
    if (LoginBL::signedIn(code, success)) {
        LoginManager::sharedInstance()->showMainTabBar(selfAs<LoginVC>());
    } else if (code == ErrorCode::accountNotRegistered) {
        std::weak_ptr<LoginVC> weakSelf = selfAs<LoginVC>();
        AlertView::sharedInstance()->showAlert(HMText::accountNotRegistered(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->pushTo(std::make_shared<RegistVC>());
        });
    } else if (code == ErrorCode::wrongPassword) {
        AlertView::showAlert(HMText::passwordWrongRetry());
        textFieldPwd->becomeFirstResponder();
    }
}

void LoginVC::buttonRegistClickAction() { pushTo(std::make_shared<RegistVC>()); }

void LoginVC::buttonForgetPwdClickAction() { pushTo(std::make_shared<ResetPwdVC>()); }
