#pragma once
// The group invitation: the address book's contacts by index letter, without
// those whose number is a member's id; ticked contacts are added to the group
// by their first numbers (directly, without their consent), then the group's
// chat opens over the stack's first screen. "下一步" with nobody ticked opens
// the chat at once.

#include "clientlib/RVGroup.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AddressBook;

class InviteJoinViewController : public platform::UIViewController,
                                 public platform::UITableViewDataSource,
                                 public platform::UITableViewDelegate,
                                 public platform::UIAlertViewDelegate {
public:
    void setGroupId(std::string groupId) { groupId_ = std::move(groupId); }
    void setShowTableView(std::vector<RVGroupMember> members) { showTableView_ = std::move(members); }

    const std::vector<std::string>& allAddressKeys() const { return allAddressKeys_; }
    const std::vector<std::shared_ptr<AddressBook>>& selectedArray() const { return selectedArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void inviteBtnClicked();
    void cellSelectBtnClicked(platform::NSIndexPath indexPath);
    // Back to the first screen of the navigation stack.
    void returnClicked();
    void showToast(const std::string& text);

    int numberOfSectionsInTableView(platform::UITableView&) override;
    int numberOfRowsInSection(platform::UITableView&, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView&) override { return allAddressKeys_; }
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
        return 65;
    }
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView&, int) override { return 20; }
    std::shared_ptr<platform::UIView> viewForHeaderInSection(platform::UITableView&, int section) override;
    void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath indexPath) override;

    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

private:
    void prepareUI();
    void judgeArrayCount();
    void checkAddressBook(const std::string& memberId);
    const std::shared_ptr<AddressBook>& contactAt(platform::NSIndexPath indexPath) const;

    std::string groupId_;
    std::vector<RVGroupMember> showTableView_;
    std::map<std::string, std::vector<std::shared_ptr<AddressBook>>> localAddressBook_;
    std::vector<std::string> allAddressKeys_;
    std::vector<std::shared_ptr<AddressBook>> selectedArray_;
    std::shared_ptr<platform::UILabel> countLabel_;
    std::shared_ptr<platform::UIButton> inviteBtn_;
    std::shared_ptr<platform::UITableView> tableView_;
};
