#pragma once
// Quick use: a staff phone number without a password. The reply decides the
// one alert shown: not registered, audit not submitted, pending, rejected, or
// the audited account's pharmacy, store and name to confirm. Confirming opens
// the member entry screen in quick-use mode (audited), the login screen
// (audit not through) or the registration screen (not registered).

#include "app/account/QuickLoginBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMTextField.h"
#include "platform/ui/UIAlertView.h"

class QuickLoginVC : public BaseViewController, public QuickLoginBLDelegate, public platform::UIAlertViewDelegate {
public:
    void viewDidLoad() override;

    void buttonLoginClickAction();
    void getQuickLoginInfoFinished(const JsonValue& reply) override;
    void alertViewDidDismissWithButtonIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // The alert tag of a number the server does not know.
    static constexpr int kNotRegisteredTag = 5;

    std::shared_ptr<HMTextField> textFieldAccount;
    std::shared_ptr<HMButton> buttonLogin;
    std::shared_ptr<platform::UIAlertView> alertView;
    std::shared_ptr<QuickLoginBL> quickLoginBL;

private:
    void initView();
    void initAccountView();
    void initButtonLogin();
    void showOutcome(const JsonValue& reply);
};
