#pragma once
// The group details: the members with their roles (the owner removes them,
// forbids and restores their speaking, and invites new ones), the two
// message settings of the signed-in account, the group's name and notice
// (the owner edits them), clearing the chat's history, and leaving the group
// (the owner dissolves it). Opened from a group chat with groupId set.
//
// The owner is the role-1 member whose id is the signed-in IM account (the
// same text, or the same after the facade's account rule). Alerts keep the
// member id they were raised for; rename and notice change a copy of the
// group, kept when the service accepts it.

#include "clientlib/RVError.h"
#include "clientlib/RVGroup.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace chat {
class ProgressHUD;
}
namespace platform {
class UISwitch;
}
class DetailsListViewCell;

class DetailsViewController : public platform::UIViewController,
                              public platform::UITableViewDataSource,
                              public platform::UITableViewDelegate,
                              public platform::UIAlertViewDelegate {
public:
    // Alert tags.
    static constexpr int kRemoveTag = 1000;
    static constexpr int kForbidTag = 1500;
    static constexpr int kRestoreTag = 2000;
    static constexpr int kNameTag = 2500;
    static constexpr int kNoticeTag = 2501;

    void setGroupId(std::string groupId) { groupId_ = std::move(groupId); }
    const std::string& groupId() const { return groupId_; }
    const std::shared_ptr<RVGroup>& groupDetail() const { return groupDetail_; }
    const std::vector<RVGroupMember>& tableViewArray() const { return tableViewArray_; }
    bool isOwner() const { return isOwner_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Asks for the details and the members at once.
    void queryGroupMembers();

    int numberOfSectionsInTableView(platform::UITableView&) override;
    int numberOfRowsInSection(platform::UITableView&, int section) override;
    std::string titleForHeaderInSection(platform::UITableView&, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&,
                                                             platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView&, int) override { return 25; }
    std::optional<platform::CGFloat> heightForFooterInSection(platform::UITableView&, int) override { return 5; }
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

    // The height of a row of the name and notice section for its text.
    static platform::CGFloat groupRowHeight(const std::string& text);

private:
    // What an alert acts on: the member (by id) or the group copy to send.
    struct AlertContext {
        std::string memberId;
        std::shared_ptr<RVGroup> group;
    };

    // The title, the table and the back item.
    void prepareUI();
    void judgeSuccess(const RVError& error);
    std::shared_ptr<platform::UITableViewCell> memberCell(platform::UITableView& table, int row);
    std::shared_ptr<platform::UITableViewCell> inviteCell(platform::UITableView& table);
    std::shared_ptr<platform::UITableViewCell> settingCell(platform::UITableView& table, int row);
    std::shared_ptr<platform::UITableViewCell> groupCell(platform::UITableView& table, int row);
    std::shared_ptr<platform::UITableViewCell> actionCell(platform::UITableView& table, int row);
    std::string memberName(const RVGroupMember& member) const;
    void removeBtnClicked(const RVGroupMember& member);
    void forbidBtnClicked(const RVGroupMember& member);
    void addBtnClicked();
    void switchsChanged(platform::UISwitch& control, int row);
    // The name (tag 2500) or notice (2501) editor for the group.
    void popDeclaredAlertView(const std::shared_ptr<RVGroup>& group, int tag);
    void confirm(int tag, const std::string& message, AlertContext context);
    void modify(int tag, const std::string& text, std::shared_ptr<RVGroup> group);
    void removeMember(const std::string& memberId);
    void setSpeakStatus(const std::string& memberId, std::uint32_t status);
    void clearTalkBtnClicked();
    void exitBtnClicked();
    void returnClicked();
    void showToast(const std::string& text);
    std::optional<int> rowOfMember(const std::string& memberId) const;

    std::string groupId_;
    std::shared_ptr<RVGroup> groupDetail_;
    std::vector<RVGroupMember> tableViewArray_;
    bool isOwner_ = false;
    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<chat::ProgressHUD> hud_;
    std::map<const platform::UIAlertView*, AlertContext> alerts_;
};
