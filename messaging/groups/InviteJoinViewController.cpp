/*
 * Lets the user tick contacts of the address book and invites them to a group. prepareUI fills
 * localAddressBook_, takes out the contacts who are members already and derives allAddressKeys_,
 * through which the table callbacks turn a section number into a letter. Ticks are kept in
 * selectedArray_ as pointers to contacts, not as row positions, and the bottom button acts on that
 * list. The member list must be set before the view loads, because the filter runs just once,
 * there.
 */
#include "messaging/groups/InviteJoinViewController.h"

#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/AddressBookManager.h"
#include "messaging/CommonTools.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/AddressBook.h"
#include "messaging/groups/GroupSupport.h"
#include "messaging/groups/InviteJoinListViewCell.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

void InviteJoinViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(UIColor::whiteColor());
    prepareUI();
}

void InviteJoinViewController::prepareUI() {
    selectedArray_.clear();
    setTitle("邀请加入群");
    auto header = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 50));
    header->setText("  请勾选要邀请加入群组的联系人");
    header->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    view()->addSubview(header);
    // The map and its lists are this screen's own copy, so taking out members leaves the address
    // book's lists alone; the contact objects themselves are shared.
    localAddressBook_ = AddressBookManager::sharedInstance().NewallContactsBySorted();
    judgeArrayCount();
    // Keys of one character in ascending order: "#" before "A" to "Z".
    allAddressKeys_.clear();
    for (const auto& [key, contacts] : localAddressBook_) allAddressKeys_.push_back(key);

    const CGFloat height = UIScreen::mainScreen().bounds().height();
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 50, 320, height - 110), UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    tableView_->setDataSource(selfAs<InviteJoinViewController>());
    tableView_->setTableDelegate(selfAs<InviteJoinViewController>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableView_);
    // The label and the button form one strip, each 160 wide. On a screen 568 high it runs from
    // 444 to 504, while the table's frame runs from 50 to 508, so the strip must be added after
    // the table to lie on top of it.
    countLabel_ = std::make_shared<UILabel>(CGRectMake(0, height - 124, 160, 60));
    countLabel_->setTextColor(UIColor::whiteColor());
    countLabel_->setBackgroundColor(UIColor::colorWithWhite(0.2, 1));
    countLabel_->setText("一共勾选了0个人");
    view()->addSubview(countLabel_);
    inviteBtn_ = std::make_shared<UIButton>();
    inviteBtn_->setFrame(CGRectMake(160, height - 124, 160, 60));
    inviteBtn_->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::redColor()));
    inviteBtn_->setTitle("下一步");
    // Both button callbacks hold the screen weakly. The screen owns the button, so a strong
    // pointer in its callback would form a cycle and neither would be freed.
    std::weak_ptr<InviteJoinViewController> weak = selfAs<InviteJoinViewController>();
    inviteBtn_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->inviteBtnClicked();
    });
    view()->addSubview(inviteBtn_);
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
}

// Takes out one contact for each member. The alert appears when the map has no letters at all; its
// single button leads back to the first screen through alertViewClickedButtonAtIndex.
void InviteJoinViewController::judgeArrayCount() {
    for (const RVGroupMember& member : showTableView_) checkAddressBook(member.memberId);
    if (!localAddressBook_.empty()) return;
    std::make_shared<UIAlertView>("", "创建成功", selfAs<InviteJoinViewController>(), "确定")->show();
}

// Removes the first contact with a phone number equal to the member id. Every number of a contact
// counts, not just the first, but the strings must match exactly: "138 0000" does not match
// "1380000". The letter stays in the map even when its list becomes empty, and its section then
// has no rows.
void InviteJoinViewController::checkAddressBook(const std::string& memberId) {
    for (auto& [key, contacts] : localAddressBook_) {
        for (auto contact = contacts.begin(); contact != contacts.end(); ++contact) {
            for (const auto& phone : (*contact)->phones) {
                if (phone.number != memberId) continue;
                contacts.erase(contact);
                // Leaving at once is required: the erase invalidates the iterator and frees the
                // list's hold on the contact whose phones are being walked.
                return;
            }
        }
    }
}

void InviteJoinViewController::alertViewClickedButtonAtIndex(UIAlertView&, int index) {
    if (index == 0) returnClicked();
}

void InviteJoinViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void InviteJoinViewController::showToast(const std::string& text) { groups::showToast(view(), text); }

int InviteJoinViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(allAddressKeys_.size());
}

int InviteJoinViewController::numberOfRowsInSection(UITableView&, int section) {
    // at() throws for an unknown key, but the keys were taken from this very map and no letter is
    // removed afterwards.
    return static_cast<int>(localAddressBook_.at(allAddressKeys_[section]).size());
}

// Returns a reference to the pointer inside the map's list. It stays valid while the table is in
// use, since the lists change just in judgeArrayCount, before the table is created.
const std::shared_ptr<AddressBook>& InviteJoinViewController::contactAt(NSIndexPath indexPath) const {
    return localAddressBook_.at(allAddressKeys_[indexPath.section])[indexPath.row];
}

std::shared_ptr<UIView> InviteJoinViewController::viewForHeaderInSection(UITableView&, int section) {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 20));
    header->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(15, 0, 305, 20));
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::darkGrayColor());
    label->setText(allAddressKeys_[section]);
    header->addSubview(label);
    auto line = std::make_shared<UIView>(CGRectMake(15, 19, 305, 0.5));
    line->setBackgroundColor(UIColor::lightGrayColor());
    header->addSubview(line);
    return header;
}

std::shared_ptr<UITableViewCell> InviteJoinViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                 NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<InviteJoinListViewCell>(
        table.dequeueReusableCellWithIdentifier(InviteJoinListViewCell::kReuseIdentifier));
    if (!cell) cell = InviteJoinListViewCell::make();
    const auto& contact = contactAt(indexPath);
    cell->portraitImg->setImage(contact->head);
    cell->nameLabel->setText(contact->name());
    cell->numberLabel->setText(contact->firstPhone());
    // The tag carries the row within its section, so row 3 gives 1003 in each section; it does not
    // identify a contact by itself.
    cell->selecImage->setTag(InviteJoinListViewCell::kTickTag + indexPath.row);
    // Compared by pointer, so two contacts with the same name are ticked separately. Both images
    // are set explicitly because a reused cell still shows the tick of its earlier contact.
    const bool ticked = std::find(selectedArray_.begin(), selectedArray_.end(), contact) != selectedArray_.end();
    cell->selecImage->setImage(
        UIImage::imageNamed(ticked ? "select_account_list_checked" : "select_account_list_unchecked"));
    cell->selecImage->setAccessibilityLabel(ticked ? "已勾选" : "未勾选");
    return cell;
}

void InviteJoinViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    cellSelectBtnClicked(indexPath);
}

// Toggles a contact: a ticked one is erased, another is appended, so the list keeps the order of
// ticking. The first tick turns the button from "下一步" to "邀请", and removing the last one turns it
// back. The reload then redraws the ticks from selectedArray_.
void InviteJoinViewController::cellSelectBtnClicked(NSIndexPath indexPath) {
    const auto& contact = contactAt(indexPath);
    auto ticked = std::find(selectedArray_.begin(), selectedArray_.end(), contact);
    if (ticked != selectedArray_.end()) {
        selectedArray_.erase(ticked);
    } else {
        selectedArray_.push_back(contact);
    }
    countLabel_->setText("一共勾选了" + std::to_string(selectedArray_.size()) + "个人");
    inviteBtn_->setTitle(selectedArray_.empty() ? "下一步" : "邀请");
    tableView_->reloadData();
}

void InviteJoinViewController::inviteBtnClicked() {
    if (selectedArray_.empty()) return groups::openGroupChat(*this, groupId_);
    auto manager = groups::groupManager();
    // Checked before the progress display is shown, since without a manager no callback would come
    // to hide it.
    if (!manager) return;
    auto hud = chat::ProgressHUD::show(view(), "正在邀请好友");
    std::vector<std::string> members;
    for (const auto& contact : selectedArray_) {
        const std::string number = contact->firstPhone();
        // Contacts without a number are left out, so fewer people may be invited than the label
        // counts.
        if (!number.empty()) members.push_back(number);
    }
    std::weak_ptr<InviteJoinViewController> weak = selfAs<InviteJoinViewController>();
    manager->inviteJoinGroup(groupId_, "", members, 1,
                             [weak, hud](const RVError& error, const std::string&, const std::vector<std::string>&) {
                                 // Hidden before the screen is checked, so the progress display
                                 // ends even if the screen is gone by then. After an error the
                                 // screen stays with its ticks, and the button can be pressed
                                 // again.
                                 hud->hide();
                                 auto self = weak.lock();
                                 if (!self) return;
                                 if (!error.succeeded()) return self->showToast(groups::errorText(error));
                                 groups::openGroupChat(*self, self->groupId_);
                             });
}
