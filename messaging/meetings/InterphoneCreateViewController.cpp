/*
 * Lets the user tick contacts and turns the ticks into a request for a new intercom. prepareUI
 * builds the views, loads the grouped contacts into localAddressBook_ and derives allAddressKeys_
 * from it; the table callbacks read the two together, so they must match. A tap toggles the
 * contact in selectedArray_, which decides the row's tick, the count label and the members of the
 * request. createBtnClicked sends the numbers, and on success its callback records the new id in
 * DemoGlobalClass and has the list screen behind backView_ open the room.
 */
#include "messaging/meetings/InterphoneCreateViewController.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVMeetingManager.h"
#include "messaging/CommonTools.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/AddressBook.h"
#include "messaging/meetings/InterphoneCreateCell.h"
#include "messaging/meetings/InterphoneViewController.h"
#include "messaging/meetings/MeetingToast.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kNoContacts = "所有联系人已经在聊天列表中";

std::shared_ptr<UIColor> grey(double level) { return UIColor::colorWithRed(level, level, level, 1); }

}  // namespace

void InterphoneCreateViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    prepareUI();
}

void InterphoneCreateViewController::prepareUI() {
    selectedArray_.clear();
    view()->setBackgroundColor(UIColor::whiteColor());
    navigationItem().title = "创建实时对讲";
    // The closures given to the bar item and the button hold the screen weakly, because the screen
    // owns both and a strong pointer would keep it alive in a cycle.
    std::weak_ptr<InterphoneCreateViewController> weak = selfAs<InterphoneCreateViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Done, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));
    const CGFloat height = UIScreen::mainScreen().bounds().height();

    auto header = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 50));
    header->setText("  请勾选要邀请加入实时对讲的联系人");
    header->setBackgroundColor(grey(0.97));
    view()->addSubview(header);

    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 50, 320, height - 110), UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    tableView_->setTableFooterView(std::make_shared<UIView>());
    tableView_->setRowHeight(65);
    tableView_->setDataSource(selfAs<InterphoneCreateViewController>());
    tableView_->setTableDelegate(selfAs<InterphoneCreateViewController>());
    view()->addSubview(tableView_);

    // The count label and the button share one strip, placed from the height of the whole screen:
    // at 568 points it runs from 444 to 504.
    countLabel_ = std::make_shared<UILabel>(CGRectMake(0, height - 124, 160, 60));
    countLabel_->setTextColor(UIColor::whiteColor());
    countLabel_->setBackgroundColor(grey(0.2));
    countLabel_->setText("一共勾选了0个人");
    view()->addSubview(countLabel_);

    createBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    createBtn_->setFrame(CGRectMake(160, height - 124, 160, 60));
    createBtn_->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::redColor()));
    createBtn_->setTitle("创建");
    createBtn_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->createBtnClicked();
    });
    view()->addSubview(createBtn_);

    localAddressBook_ = AddressBookManager::sharedInstance().NewallContactsBySorted();
    judgeArrayCount();
    allAddressKeys_.clear();
    for (const auto& [key, contacts] : localAddressBook_) allAddressKeys_.push_back(key);
    // The order of the keys is the order of the sections. Just the first byte of a key is
    // compared, and the sort is stable, so keys starting with the same byte keep the order in
    // which localAddressBook_ yields them.
    std::stable_sort(allAddressKeys_.begin(), allAddressKeys_.end(),
                     [](const std::string& a, const std::string& b) { return a.substr(0, 1) < b.substr(0, 1); });
    // The table got its data source before the contacts were loaded, so it has to ask for sections
    // and rows again.
    tableView_->reloadData();
}

// An address book without groups counts as empty too, since all_of is true for an empty range.
// With groups A and B, a single contact in B is enough to prevent the alert.
void InterphoneCreateViewController::judgeArrayCount() {
    const bool none = std::all_of(localAddressBook_.begin(), localAddressBook_.end(),
                                  [](const auto& entry) { return entry.second.empty(); });
    if (!none) return;
    auto alert = std::make_shared<UIAlertView>("", kNoContacts, selfAs<InterphoneCreateViewController>(), "确定");
    alert->show();
}

// The button index is ignored: whichever button is reported, the screen is popped.
void InterphoneCreateViewController::alertViewClickedButtonAtIndex(UIAlertView&, int) { returnClicked(); }

void InterphoneCreateViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The path must belong to the current sections and rows, as neither index is checked here. The
// returned reference points into localAddressBook_, so it must not outlive a reload of that
// grouping.
const std::shared_ptr<AddressBook>& InterphoneCreateViewController::contactAt(NSIndexPath indexPath) const {
    return localAddressBook_.at(allAddressKeys_[indexPath.section])[indexPath.row];
}

int InterphoneCreateViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(allAddressKeys_.size());
}

int InterphoneCreateViewController::numberOfRowsInSection(UITableView&, int section) {
    return static_cast<int>(localAddressBook_.at(allAddressKeys_[section]).size());
}

std::vector<std::string> InterphoneCreateViewController::sectionIndexTitlesForTableView(UITableView&) {
    // These are the same keys that number the sections, so index title n belongs to section n.
    return allAddressKeys_;
}

std::optional<CGFloat> InterphoneCreateViewController::heightForHeaderInSection(UITableView&, int) { return 20; }

std::shared_ptr<UIView> InterphoneCreateViewController::viewForHeaderInSection(UITableView&, int section) {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 20));
    header->setBackgroundColor(UIColor::whiteColor());
    auto key = std::make_shared<UILabel>(CGRectMake(15, 0, 305, 20));
    key->setFont(UIFont::systemFontOfSize(12));
    key->setTextColor(UIColor::darkGrayColor());
    key->setText(allAddressKeys_[section]);
    header->addSubview(key);
    auto line = std::make_shared<UIView>(CGRectMake(15, 19, 305, 0.5));
    line->setBackgroundColor(UIColor::lightGrayColor());
    header->addSubview(line);
    return header;
}

std::shared_ptr<UITableViewCell> InterphoneCreateViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                       NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<InterphoneCreateCell>(
        tableView.dequeueReusableCellWithIdentifier(InterphoneCreateCell::kReuseIdentifier));
    if (!cell) {
        cell = InterphoneCreateCell::make();
        // The recognizer is attached when a cell is made, not when it is reused; a second one on
        // the same cell would toggle the tick twice per tap.
        auto tap = std::make_shared<UITapGestureRecognizer>();
        std::weak_ptr<InterphoneCreateViewController> weak = selfAs<InterphoneCreateViewController>();
        // The cell owns the recognizer through its content view, so the closure may hold the cell
        // only weakly.
        std::weak_ptr<InterphoneCreateCell> weakCell = cell;
        tap->addTarget([weak, weakCell](UIGestureRecognizer&) {
            auto self = weak.lock();
            auto tapped = weakCell.lock();
            if (!self || !tapped) return;
            // The path is looked up at the time of the tap, because a reused cell may by then
            // stand for another row than the one it was made for.
            if (auto indexPath = self->tableView_->indexPathForCell(*tapped)) self->cellSelectBtnClicked(*indexPath);
        });
        cell->contentView()->addGestureRecognizer(tap);
    }
    const auto& contact = contactAt(indexPath);
    // Comparing shared pointers means that the same contact object counts as ticked, not another
    // contact with an equal name or number.
    const bool ticked = std::find(selectedArray_.begin(), selectedArray_.end(), contact) != selectedArray_.end();
    cell->show(*contact, indexPath.row, ticked);
    return cell;
}

void InterphoneCreateViewController::cellSelectBtnClicked(NSIndexPath indexPath) {
    const auto contact = contactAt(indexPath);
    auto ticked = std::find(selectedArray_.begin(), selectedArray_.end(), contact);
    // Worked out before the vector changes, since push_back and erase can invalidate the iterator.
    const bool nowTicked = ticked == selectedArray_.end();
    if (nowTicked) {
        selectedArray_.push_back(contact);
    } else {
        selectedArray_.erase(ticked);
    }
    // A row without a cell needs no redraw: cellForRowAtIndexPath derives the tick from
    // selectedArray_ when the row is next shown.
    if (auto cell = std::dynamic_pointer_cast<InterphoneCreateCell>(tableView_->cellForRowAtIndexPath(indexPath))) {
        cell->show(*contact, indexPath.row, nowTicked);
    }
    countLabel_->setText("一共勾选了" + std::to_string(selectedArray_.size()) + "个人");
    createBtn_->setEnabled(!selectedArray_.empty());
}

// The result can be shorter than the count on screen: with three contacts ticked, one of them
// without a number, the label says 3 and two numbers are sent.
std::vector<std::string> InterphoneCreateViewController::memberNumbers() const {
    std::vector<std::string> numbers;
    for (const auto& contact : selectedArray_) {
        std::string number = contact->firstPhone();
        if (!number.empty()) numbers.push_back(std::move(number));
    }
    return numbers;
}

void InterphoneCreateViewController::createBtnClicked() {
    auto device = RVDevice::sharedInstance();
    auto manager = device ? device->meetingManager() : nullptr;
    if (!manager) return;
    auto progress = chat::ProgressHUD::show(view(), "正在创建实时对讲");
    std::weak_ptr<InterphoneCreateViewController> weak = selfAs<InterphoneCreateViewController>();
    manager->createInterphoneMeetingWithMembers(
        memberNumbers(), [weak, progress](const RVError& error, const std::string& interphoneId) {
            // Hidden before the screen is checked, so the indicator goes away even if the screen
            // has been closed meanwhile; the closure's own pointer keeps it alive until then.
            progress->hide();
            auto self = weak.lock();
            if (!self) return;
            // An empty id is handled like an error, because there would be no room to open.
            if (!error.succeeded() || interphoneId.empty()) return self->showToast(error);
            DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
            global.setCurinterphoneid(interphoneId);
            // This is a reference to the shared array that the list screen shows, so the new
            // intercom appears there as well. The search keeps an id that is already present from
            // being listed twice.
            auto& invitations = global.interphoneArray();
            if (std::find(invitations.begin(), invitations.end(), interphoneId) == invitations.end()) {
                invitations.push_back(interphoneId);
            }
            // If the list screen is gone, the id stays recorded but no room screen opens.
            if (auto list = self->backView_.lock()) list->pushRoom(interphoneId);
        });
}

void InterphoneCreateViewController::showToast(const RVError& error) { meetings::showErrorToast(view(), error); }
