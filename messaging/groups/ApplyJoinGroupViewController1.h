#pragma once
// A group found by search that the account does not belong to: its name,
// owner, id and notice, and "申请加入". A public group (mode 1) is joined at
// once and its chat opens; a verification group (mode 2) asks for a reason
// ("确定" sends the request with it, "取消" sends nothing) and waits for the
// owner. The labels show what the detail query delivers, whatever its
// answer: a failed query leaves them with their prefixes only, and the group
// keeps its id and mode, so that it can still be joined.

#include "clientlib/RVGroup.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class ApplyJoinGroupViewController1 : public platform::UIViewController, public platform::UIAlertViewDelegate {
public:
    void setApplyGroup(RVGroup group) { applyGroup_ = std::move(group); }
    const RVGroup& applyGroup() const { return applyGroup_; }

    void viewDidLoad() override;
    void joinBtnClicked();
    void joinGroup(const std::string& groupId, const std::string& reason);
    void returnClicked();
    void showToast(const std::string& text);

    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

private:
    void prepareUI();
    // Fills the labels and the title from the group delivered (empty on a failure).
    void showGroup(const RVGroup& delivered);
    void popDeclaredAlertView(const RVGroup& group);

    RVGroup applyGroup_;
    std::shared_ptr<platform::UILabel> groupName_;
    std::shared_ptr<platform::UILabel> groupOwner_;
    std::shared_ptr<platform::UILabel> groupLabel_;
    std::shared_ptr<platform::UILabel> tellLabel_;
};
