#pragma once
// The common part of the registration and password reset screens: phone
// number, verification code with its send button, password. The send button
// asks for a code half a second after the tap and counts down a minute
// meanwhile: a one-second main-loop timer that holds the screen weakly and
// ends with it, the button disabled and showing the seconds left (59 ... 0),
// then enabled again with 60 left. Nothing checks the form of the number,
// code or password: the server judges them.

#include "app/account/CaptchaBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMTextField.h"
#include "platform/foundation/MainLoop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CaptchaFormVC : public BaseViewController, public CaptchaBLDelegate {
public:
    ~CaptchaFormVC() override;

    void buttonSendCaptchaClickAction();
    void startCountDown();
    void countDown();
    void stopCountDown();
    bool isCountingDown() const { return timer.has_value(); }

    void getCaptchaFinished(const std::string& captcha, std::int64_t type, const PublicResponseParams& prp) override;

    std::shared_ptr<HMTextField> textFieldAccount;
    std::shared_ptr<HMTextField> textFieldCaptcha;
    std::shared_ptr<HMTextField> textFieldPwd;
    std::shared_ptr<HMButton> buttonSendCaptcha;
    std::shared_ptr<CaptchaBL> captchaBL;
    std::optional<platform::MainLoop::TimerHandle> timer;
    int startCount = 60;
    const int originNum = 60;

protected:
    // The verification-code type of the screen (1 registration, 2 reset).
    virtual std::int64_t captchaType() const = 0;
    // A refused code request other than 4160: the screen's own alert.
    virtual void captchaRefused(std::int64_t error) = 0;

    // The title, the white background and the code requests.
    void prepareForm(const std::string& title);
    // The three fields, in this order, with the send button over the code's.
    void initAccountView();
    void initCaptchaView();
    void initPwdView(const std::string& placeholder);
    // False, with the alert naming the first empty field, when one is empty.
    bool formFilled();
    void endEditing();
    // The alert of a finished request; its completion runs 0.2 s after "确定".
    void alertThen(const std::string& message, std::function<void()> then);
};
