#pragma once
// The one object through which the application signs a staff member in and
// out. A sign-in waits half a second on the main loop, sends the REST login,
// and after the reply signs an approved staff member (audit status 3 or 4) in
// to the IM/VoIP service and the community feed service without awaiting
// either, then tells the caller the reply's code and success flag. A login
// that never got a reply tells the caller nothing (the toast "网络错误" says
// why; the caller's loading overlay ends with its time-out). Only a
// successful reply starts those sign-ins: after a refused one the session
// still holds the previous staff member, whom the server has just refused,
// and that account is not signed in to the IM/VoIP and community services.
// showMainTabBar builds the five-tab main screen and presents it.

#include "app/core/LoginBL.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LoginManager : public LoginBLDelegate, public std::enable_shared_from_this<LoginManager> {
public:
    // The reply's numeric "error" (0 when it has none) and its "success".
    using Completion = std::function<void(std::int64_t code, bool success)>;

    static const std::shared_ptr<LoginManager>& sharedInstance();

    const std::shared_ptr<LoginBL>& loginBL() const { return loginBL_; }
    const Completion& loginCompletion() const { return loginCompletion_; }

    // The password as the server expects it: the upper-case MD5 hex of the
    // typed one, or the one stored in the session.
    void login(const std::string& userName, const std::string& password, Completion completion);
    // Clears the session and signs out of the IM and community services.
    void logout();
    void loginIM();
    void logoutIM();
    void loginCommunity();
    void logoutCommunity();
    // Home, members, knowledge, community and me, each in its own navigation
    // controller, presented modally from the screen.
    void showMainTabBar(const std::shared_ptr<platform::UIViewController>& presenting);
    // A tab's navigation controller: the screen under the application's
    // opaque navigation bar ("NavBarBg"), so the screens start below the bar.
    static std::shared_ptr<platform::UINavigationController> tabNavigation(
        const std::shared_ptr<platform::UIViewController>& root);

    void getLoginInfoFinished(const PublicResponseParams& envelope) override;
    void listBigVFinished(const std::vector<std::string>& bigVList) override;

private:
    LoginManager();

    std::shared_ptr<LoginBL> loginBL_;
    Completion loginCompletion_;
};
