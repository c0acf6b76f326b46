#pragma once
// Password reset ("忘记密码"): phone number, a verification code of type 2
// and the new password. 4110 on the code request says the number is not
// registered and goes back; 4130 on the reset asks for the code again;
// success confirms and goes back to the login screen. The session on the
// device is left as it is.

#include "app/account/AccountFormBL.h"
#include "app/account/CaptchaFormVC.h"

class ResetPwdVC : public CaptchaFormVC, public PwdBLDelegate {
public:
    void viewDidLoad() override;

    void buttonCompleteClickAction();
    void buttonLoginClickAction() { back(); }
    void updatePwdFinished(const PublicResponseParams& prp) override;

    std::shared_ptr<HMButton> buttonComplete;
    std::shared_ptr<HMButton> buttonLogin;
    std::shared_ptr<PwdBL> pwdBL;

protected:
    std::int64_t captchaType() const override { return 2; }
    void captchaRefused(std::int64_t error) override;

private:
    void initView();
    void initButtonLoginAndComplete();
    void showOutcome(const PublicResponseParams& prp);
};
