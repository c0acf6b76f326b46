#pragma once
// The login screen: account (phone number) and password, both required. The
// password leaves the device only as the upper-case MD5 hex of its UTF-8
// bytes. Only a successful sign-in presents the main screen; 4110 offers the
// registration, 4120 asks for the password again, anything else leaves the
// screen as it is.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMTextField.h"

class LoginVC : public BaseViewController {
public:
    void viewDidLoad() override;

    void buttonLoginClickAction();
    void buttonRegistClickAction();
    void buttonForgetPwdClickAction();

    std::shared_ptr<HMTextField> textFieldAccount;
    std::shared_ptr<HMTextField> textFieldPwd;
    std::shared_ptr<HMButton> buttonLogin;
    std::shared_ptr<HMButton> buttonRegist;
    std::shared_ptr<HMButton> buttonForgetPwd;

private:
    void initView();
    void initAccountView();
    void initPwdView();
    void initButtonLoginAndRegist();
    void loginFinished(std::int64_t code, bool success);
};
