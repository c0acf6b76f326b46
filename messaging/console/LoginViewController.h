#pragma once
// The IM console's login: an IM account (a mobile number) and its VoIP
// password log the client library in with the application key and token of
// "AppConfig.plist", in the account's own local IM store. The store is
// opened before the login goes out and stays open whatever the service
// answers; only a login refused before it was sent gives the account still
// signed in (and connected) its store back. A successful login pushes the
// console home over the login.

#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <optional>
#include <string>

class LoginViewController : public platform::UIViewController {
public:
    // The account of the last login that was started.
    static constexpr const char* kLastUserKey = "lasttimeuser";

    void viewDidLoad() override;
    void prepareUI();
    void nextBtnClicked();
    void switchLoginAuthType() {}
    void LoginSuccess();
    void touchesEnded(const platform::UITouchSet& touches) override;

    // A signature request for a token login (nothing calls it): a GET to the
    // signature server (setting SIGNATURE_SERVER_URL; unset, nothing is
    // sent) whose reply body becomes DemoGlobalClass receiveData.
    void requestMd5();
    // Nothing for a mainland mobile number, else the text to show.
    static std::optional<std::string> valiMobile(const std::string& mobile);

    const std::shared_ptr<platform::UITextField>& userName() const { return userName_; }
    const std::shared_ptr<platform::UITextField>& password() const { return password_; }
    const std::shared_ptr<platform::UIButton>& nextBtn() const { return nextBtn_; }

private:
    std::shared_ptr<platform::UITextField> userName_;
    std::shared_ptr<platform::UITextField> password_;
    std::shared_ptr<platform::UIButton> nextBtn_;
};
