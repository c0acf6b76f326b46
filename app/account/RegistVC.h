#pragma once
// Registration ("注册"): phone number, a verification code of type 1 and a
// password. 4140 on the code request says the number is registered and goes
// back; 4130 on the registration asks for the code again; success confirms
// and goes back (the staff member then signs in).

#include "app/account/AccountFormBL.h"
#include "app/account/CaptchaFormVC.h"

class RegistVC : public CaptchaFormVC, public RegistBLDelegate {
public:
    void viewDidLoad() override;

    void buttonRegistClickAction();
    void registFinished(const PublicResponseParams& prp) override;

    std::shared_ptr<HMButton> buttonRegist;
    std::shared_ptr<RegistBL> registBL;

protected:
    std::int64_t captchaType() const override { return 1; }
    void captchaRefused(std::int64_t error) override;

private:
    void initView();
    void initButtonRegist();
    void showOutcome(const PublicResponseParams& prp);
};
