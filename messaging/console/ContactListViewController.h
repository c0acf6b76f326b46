#pragma once
// The console home's second tab ("联系人"): the address book's contacts in
// sections by the first letter of their names, with a section index, under
// a first row for typing an IM account; pulling the list down reads the
// address book again. A contact with a number, or a typed account, opens the
// contact detail through the home; the contact's IM account is its number.

#include "messaging/demo/SlideSwitchSubview.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AddressBook;

class ContactListViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ContactListViewCellidentifier";
    static std::shared_ptr<ContactListViewCell> make();
    ContactListViewCell();
    // The name and number stretch with the cell's width (less 150).
    void layoutSubviews() override;

    std::shared_ptr<platform::UIImageView> portraitImg;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> numberLabel;

private:
    void build();
};

class ContactListViewController : public platform::UIViewController,
                                  public SlideSwitchSubview,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate,
                                  public platform::UIAlertViewDelegate {
public:
    // The section of the row for typing an account; its one entry is null.
    static constexpr const char* kTypeAccountKey = " ";

    void viewDidLoad() override;

    const std::shared_ptr<platform::UITableView>& tableView() const override { return tableView_; }
    const std::vector<std::string>& allAddressKeys() const { return allAddressKeys_; }
    // Reads the address book again (the pull-down's refresh).
    void refresh();

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView& tableView) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UIView> viewForHeaderInSection(platform::UITableView& tableView, int section) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int index) override;

private:
    void loadEntries(bool refreshing);
    void openDetail(const std::string& name, const std::string& number);

    std::shared_ptr<platform::UITableView> tableView_;
    std::map<std::string, std::vector<std::shared_ptr<AddressBook>>> localAddressBook_;
    std::vector<std::string> allAddressKeys_;
};
