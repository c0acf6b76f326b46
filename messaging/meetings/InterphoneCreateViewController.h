#pragma once
// The creation of an intercom: the address book's contacts by index letter,
// ticked by a tap; "创建" creates the intercom with the first numbers of the
// ticked contacts (IM accounts as numbers), the client library enters it,
// and the room screen opens with the intercom list as its way back. An
// empty address book shows an alert that closes the screen. Main thread.

#include "clientlib/RVError.h"
#include "messaging/AddressBookManager.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class AddressBook;
class InterphoneViewController;

class InterphoneCreateViewController : public platform::UIViewController,
                                       public platform::UITableViewDataSource,
                                       public platform::UITableViewDelegate,
                                       public platform::UIAlertViewDelegate {
public:
    void setBackView(const std::shared_ptr<InterphoneViewController>& backView) { backView_ = backView; }

    void viewDidLoad() override;

    void prepareUI();
    void judgeArrayCount();
    // A tap on the row of the contact at the index path.
    void cellSelectBtnClicked(platform::NSIndexPath indexPath);
    void createBtnClicked();
    void showToast(const RVError& error);
    void returnClicked();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

    // The members the create request is sent with: the first number of each
    // ticked contact that has one, in ticking order.
    std::vector<std::string> memberNumbers() const;

    const std::vector<std::shared_ptr<AddressBook>>& selectedArray() const { return selectedArray_; }
    const std::vector<std::string>& allAddressKeys() const { return allAddressKeys_; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return countLabel_; }
    const std::shared_ptr<platform::UIButton>& createBtn() const { return createBtn_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView& tableView) override;
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UIView> viewForHeaderInSection(platform::UITableView& tableView, int section) override;

private:
    const std::shared_ptr<AddressBook>& contactAt(platform::NSIndexPath indexPath) const;

    std::weak_ptr<InterphoneViewController> backView_;
    AddressBookManager::Grouping localAddressBook_;
    std::vector<std::string> allAddressKeys_;
    std::vector<std::shared_ptr<AddressBook>> selectedArray_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<platform::UILabel> countLabel_;
    std::shared_ptr<platform::UIButton> createBtn_;
};
