#pragma once
// "建立新群组": a name, an optional notice, public ("公开群组", mode 1) or
// by verification ("验证群组", mode 2); "创建" creates the group, records it
// in the local group table and opens the invitation.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class CreateGroupViewController : public platform::UIViewController {
public:
    void viewDidLoad() override;

    std::uint32_t groupMode() const { return groupMode_; }
    void chageModeBtn(std::uint32_t mode);
    void createGroupBtn();
    // Back to the first screen of the navigation stack.
    void returnClicked();
    void showToast(const std::string& text);

    const std::shared_ptr<platform::UIImageView>& publicGroup() const { return publicGroup_; }
    const std::shared_ptr<platform::UIImageView>& authGroup() const { return authGroup_; }

private:
    void prepareUI();
    void refreshModeCheckImage();
    void keyboardHide();
    void addMode(std::uint32_t mode, platform::CGFloat x, const std::string& title);

    std::shared_ptr<platform::UITextField> groupName_;
    std::shared_ptr<platform::UITextField> groupNotice_;
    std::shared_ptr<platform::UIImageView> publicGroup_;
    std::shared_ptr<platform::UIImageView> authGroup_;
    std::uint32_t groupMode_ = 1;
};
