/*
 * Runs the fields and the code request shared by the phone forms. A tap on the send button starts
 * the countdown at once and the request after a delay; the reply ends the loading view but leaves
 * a running countdown alone unless the phone number was missing. The optional timer is the
 * countdown's state: set while it runs, empty otherwise. prepareForm creates the CaptchaBL and the
 * init methods create the fields, so all must run before a tap is handled.
 */
#include "app/account/CaptchaFormVC.h"

#include "app/account/SignInForm.h"
#include "app/core/HMText.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "restcodes/ErrorCode.h"

using namespace platform;

CaptchaFormVC::~CaptchaFormVC() {
    // The timer's closure holds the screen weakly, so the screen can be destroyed in
    // mid-countdown; without this the timer would go on firing with nothing to do.
    if (timer) timer->invalidate();
}

void CaptchaFormVC::prepareForm(const std::string& title) {
    setNavTitle(title);
    view()->setBackgroundColor(uicolor::color2());
    captchaBL = std::make_shared<CaptchaBL>();
}

void CaptchaFormVC::initAccountView() {
    textFieldAccount = signinform::addPhoneField(*view(), HMText::account(), HMText::yourPhoneNumber());
}

void CaptchaFormVC::initCaptchaView() {
    auto root = view();
    textFieldCaptcha = signinform::addField(*root, HMText::captcha(), HMText::enterCaptcha(), 60);
    textFieldCaptcha->setKeyboardType(UIKeyboardType::NumberPad);
    textFieldCaptcha->setClearButtonMode(UITextFieldViewMode::Never);

    std::weak_ptr<CaptchaFormVC> weakSelf = selfAs<CaptchaFormVC>();
    buttonSendCaptcha = std::make_shared<HMButton>();
    buttonSendCaptcha->setTitle(HMText::sendCaptcha());
    buttonSendCaptcha->titleLabel()->setFont(uifont::font3());
    buttonSendCaptcha->setTitleColor(uicolor::color3());
    buttonSendCaptcha->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonSendCaptchaClickAction();
    });
    root->addSubview(buttonSendCaptcha);
    // Shares the code field's row, which starts at 60. The separator below is 25 high and centred
    // in these 45 points: 60 + (45 - 25) / 2 = 70.
    buttonSendCaptcha->constraints().top(root->topAnchor(), 60).right(root->rightAnchor(), -15).height(45);

    auto separator = std::make_shared<UIView>();
    separator->setBackgroundColor(uicolor::color6());
    root->addSubview(separator);
    separator->constraints()
        .top(root->topAnchor(), 70)
        .right(buttonSendCaptcha->leftAnchor(), -15)
        .width(0.5)
        .height(25);
}

void CaptchaFormVC::initPwdView(const std::string& placeholder) {
    textFieldPwd = signinform::addField(*view(), HMText::password(), placeholder, 105);
    textFieldPwd->setSecureTextEntry(true);
}

// Reads all three fields, so a screen has to create each of them before it sends a code or
// submits.
void CaptchaFormVC::endEditing() {
    signinform::endEditing({textFieldAccount.get(), textFieldCaptcha.get(), textFieldPwd.get()});
}

bool CaptchaFormVC::formFilled() {
    const std::string& empty = HMText::cannotBeEmpty();
    return signinform::filled({{textFieldAccount.get(), HMText::account() + empty},
                               {textFieldCaptcha.get(), HMText::captcha() + empty},
                               {textFieldPwd.get(), HMText::password() + empty}});
}

void CaptchaFormVC::alertThen(const std::string& message, std::function<void()> then) {
    AlertView::sharedInstance()->showAlert(message, 0.2, std::move(then));
}

void CaptchaFormVC::buttonSendCaptchaClickAction() {
    // Only the phone number is required here, since the code is yet to arrive and the password
    // plays no part in this request.
    if (!signinform::filled({{textFieldAccount.get(), HMText::account() + HMText::cannotBeEmpty()}})) return;
    endEditing();
    LoadingView::shareInstance()->showInView(view());
    // Starts before the delayed request, so the button is already disabled during the wait and a
    // second tap cannot queue another request.
    startCountDown();
    std::weak_ptr<CaptchaFormVC> weakSelf = selfAs<CaptchaFormVC>();
    delay(0.5, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The number is read when the delay ends, and the type comes from the concrete screen
        // through captchaType.
        self->captchaBL->setDelegate(weakSelf);
        self->captchaBL->getCaptcha(self->textFieldAccount->text(), self->captchaType());
    });
}

void CaptchaFormVC::startCountDown() {
    // A running countdown is left as it is; a second timer would make the seconds drop twice as
    // fast.
    if (timer) return;
    std::weak_ptr<CaptchaFormVC> weakSelf = selfAs<CaptchaFormVC>();
    timer = MainLoop::shared().scheduleRepeating(1.0, [weakSelf] {
        if (auto self = weakSelf.lock()) self->countDown();
    });
    buttonSendCaptcha->setEnabled(false);
}

// Counts first and shows the result, so the first tick gives 59 and the sixtieth gives 0. The next
// one brings startCount to -1 and stops the countdown, which puts the title and the counter back
// to 60.
void CaptchaFormVC::countDown() {
    --startCount;
    buttonSendCaptcha->setTitle(std::to_string(startCount), UIControlState::Disabled);
    if (startCount < 0) stopCountDown();
}

// Does nothing without a timer, so it can be called at any time. Emptying the optional matters as
// much as invalidating the timer: startCountDown refuses to begin while it holds a value.
void CaptchaFormVC::stopCountDown() {
    if (!timer) return;
    buttonSendCaptcha->setTitle(std::to_string(originNum), UIControlState::Disabled);
    timer->invalidate();
    timer.reset();
    buttonSendCaptcha->setEnabled(true);
    startCount = originNum;
}

void CaptchaFormVC::getCaptchaFinished(const std::string&, std::int64_t, const PublicResponseParams& prp) {
    LoadingView::shareInstance()->hideView();
    // On success the countdown simply goes on. A reply without a success flag counts as refused,
    // and one without an error code reaches captchaRefused as 0.
    if (prp.success.value_or(false)) return;
    const std::int64_t error = prp.error.value_or(0);
    if (error == ErrorCode::phoneRequired) {
        std::weak_ptr<CaptchaFormVC> weakSelf = selfAs<CaptchaFormVC>();
        // Once the alert is closed the countdown ends early, so the user can enter the number and
        // ask again without waiting for it to run out.
        alertThen(HMText::enterPhone(), [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->stopCountDown();
                self->textFieldAccount->becomeFirstResponder();
            }
        });
        return;
    }
    // Every other error goes to the concrete screen, and the countdown keeps running unless that
    // screen stops it.
    captchaRefused(error);
}
