#pragma once
// The IM console's settings: the signed-in IM user's nickname and portrait,
// the sound, vibration and earpiece switches, the version with its update
// link while a newer client is announced, quitting the application and
// logging the IM account out (back to the console's login).

#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class SettingViewController : public platform::UIViewController, public platform::UIAlertViewDelegate {
public:
    static constexpr const char* kVersion = "3.0.5r";
    enum SwitchTag { kSoundTag = 100, kShakeTag = 101, kEarTag = 102 };
    enum AlertTag { kQuitAlert = 100, kLogoutAlert = 101 };

    explicit SettingViewController(std::string userName = {}) : userName(std::move(userName)) {}

    // How "退出客户端" ends the process (exit status 0); tests replace it.
    static void setQuitProcess(std::function<void()> quit);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareUI();
    std::shared_ptr<platform::UIView> switchViewFrameY(platform::CGFloat y, int tag);
    void returnClicked();
    void rightBtnClicked();
    void switchsChanged(platform::UISwitch& control);
    void updateBtnClicked();
    void excOrderBtnClicked();
    void excNowNumBtnClicked();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

    std::string userName;
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::UIImageView>& headImageView() const { return headImageView_; }

private:
    void logout();

    std::shared_ptr<platform::UILabel> nameLabel_;
    std::shared_ptr<platform::UIImageView> headImageView_;
};
