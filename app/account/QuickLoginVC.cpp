/*
 * Takes a phone number, sends it through QuickLoginBL and turns the reply into one alert whose tag
 * remembers the outcome. When the alert is dismissed, that tag alone selects the next screen, so
 * the cases in showOutcome and in alertViewDidDismissWithButtonIndex have to be kept in step. On
 * success the outcome is read from the session, which QuickLoginBL has filled before it calls this
 * screen.
 */
#include "app/account/QuickLoginVC.h"

#include "app/account/LoginVC.h"
#include "app/account/RegistVC.h"
#include "app/account/RootVC.h"
#include "app/account/SignInForm.h"
#include "app/core/BuildSettings.h"
#include "app/core/HMText.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"

using namespace platform;

void QuickLoginVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
    setNavBackgroundColor(UIColor::blackColor());
    setNavTitle(HMText::quickUse());
    view()->setBackgroundColor(ColorConstants::color2());
    quickLoginBL = QuickLoginBL::make();
    quickLoginBL->setDelegate(selfAs<QuickLoginVC>());
    initView();
}

void QuickLoginVC::initView() {
    initAccountView();
    initButtonLogin();
}

void QuickLoginVC::initAccountView() {
    textFieldAccount = signinform::addPhoneField(*view(), HMText::staffAccount(), HMText::enterStaffPhone());
}

void QuickLoginVC::initButtonLogin() {
    auto root = view();
    std::weak_ptr<QuickLoginVC> weakSelf = selfAs<QuickLoginVC>();
    buttonLogin = HMButton::initWithTitle(HMText::login(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
    // Positioned relative to the account field, so initAccountView has to run first.
    signinform::placeMainButton(*root, buttonLogin, *textFieldAccount);
    auto note = std::make_shared<HMLabel>(HMLabelStyle::Style_44, HMText::quickUseNote());
    note->setTextAlignment(NSTextAlignment::Left);
    root->addSubview(note);
    note->constraints().top(buttonLogin->bottomAnchor(), 20).left(root->leftAnchor(), 15).height(13);
}

void QuickLoginVC::buttonLoginClickAction() {
    if (IS_DEBUG()) textFieldAccount->setText(TEST_ACCOUNT());
    // An empty field stops here, before the loading view is shown and before any request.
    if (!signinform::filled({{textFieldAccount.get(), HMText::accountEmpty()}})) return;
    signinform::endEditing({textFieldAccount.get()});
    LoadingView::shareInstance()->showInView(view(), HMText::loggingIn());
    quickLoginBL->getQuickLoginInfo(textFieldAccount->text());
}

void QuickLoginVC::getQuickLoginInfoFinished(const JsonValue& reply) {
    std::weak_ptr<QuickLoginVC> weakSelf = selfAs<QuickLoginVC>();
    // The outcome waits half a second, with the loading view still up. The reply is captured by
    // value because the reference may not last that long.
    delay(0.5, [weakSelf, reply] {
        if (auto self = weakSelf.lock()) self->showOutcome(reply);
    });
}

void QuickLoginVC::showOutcome(const JsonValue& reply) {
    LoadingView::shareInstance()->hideView();
    std::string title = HMText::systemPrompt();
    std::string message;
    std::vector<std::string> buttons;
    int tag = kNotRegisteredTag;
    if (reply["success"].boolValue()) {
        buttons.push_back(HMText::ok());
        // The audit status doubles as the alert tag. A missing status counts as 0, not submitted.
        tag = static_cast<int>(userInfo().auditStatus().value_or(0));
        switch (tag) {
        case 0: message = HMText::quickUseNotSubmitted(); break;
        case 1: message = HMText::quickUsePending(); break;
        case 2: message = HMText::quickUseRejected(); break;
        case 3:
        case 4:
            // For status 3 or 4 with the names A, B and C the message reads "A-B-C"; a missing
            // name leaves its place empty but keeps the dashes.
            message = userInfo().mainStoreName().value_or("") + "-" + userInfo().branchStoreName().value_or("") + "-" +
                      userInfo().realName().value_or("");
            title = HMText::account() + HMText::confirm();
            break;
        default: break;
        }
    } else {
        message = HMText::quickUseNotRegistered();
        buttons.push_back(HMText::registerNow());
    }
    alertView = std::make_shared<UIAlertView>(title, message, selfAs<QuickLoginVC>(), HMText::cancel(), buttons);
    // Set before the alert is shown, because the dismissal handler has nothing else to go by.
    alertView->setTag(tag);
    alertView->show();
}

void QuickLoginVC::alertViewDidDismissWithButtonIndex(UIAlertView& alert, int buttonIndex) {
    // Cancel leaves the user on this screen with the number still entered.
    if (buttonIndex == alert.cancelButtonIndex()) return;
    std::shared_ptr<BaseViewController> next;
    switch (alert.tag()) {
    case 0:
    case 1:
    case 2: next = std::make_shared<LoginVC>(); break;
    case 3:
    case 4:
        next =
            NavigationRegistry::shared().makeAs<BaseViewController>(screenkey::kMemberEntry, {{"isQuickLogin", true}});
        break;
    case kNotRegisteredTag: next = std::make_shared<RegistVC>(); break;
    default: break;
    }
    // Stays null when the tag matches no case or the registry cannot supply the member entry
    // screen; then nothing is pushed.
    if (!next) return;
    next->setPopVCClass(screenClass<RootVC>());
    pushTo(next);
}
