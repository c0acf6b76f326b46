/*
 * Fills a table from AddressBookManager and turns a tapped contact or a typed account into a
 * pushed detail screen. loadEntries() rebuilds localAddressBook_ and allAddressKeys_; the table
 * callbacks turn a section number into a key through the second and find its rows in the first, so
 * the two have to change together and be followed by a reload. A null entry marks the typing row,
 * and the row callbacks test for it before touching a contact. Both the tap and the alert's text
 * end in openDetail().
 */
#include "messaging/console/ContactListViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/util/StringUtils.h"
#include "messaging/AddressBookManager.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/groups/AddressBook.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIFont.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr const char* kTypeAccountIdentifier = "ContactListViewnullCellidentifier";
constexpr int kAccountAlertTag = 100;
constexpr int kNoNumberAlertTag = 50;
constexpr CGFloat kPullHeight = 44;

}  // namespace

// build() runs after construction, when a shared_ptr already owns the cell. The constructor alone
// leaves the three views null, and layoutSubviews() dereferences the labels, so cells have to come
// from here.
std::shared_ptr<ContactListViewCell> ContactListViewCell::make() {
    auto cell = std::make_shared<ContactListViewCell>();
    cell->build();
    return cell;
}

ContactListViewCell::ContactListViewCell() : UITableViewCell(UITableViewCellStyle::Default, kReuseIdentifier) {}

void ContactListViewCell::build() {
    // The labels start 70 from the left and stop 80 short of the right edge, hence the 150: a 320
    // wide cell gives 170. The floor of 320 covers a new cell whose frame is still narrower than
    // that.
    const CGFloat width = std::max<CGFloat>(frame().width(), 320);
    portraitImg = std::make_shared<UIImageView>();
    portraitImg->setFrame(CGRectMake(20, 10, 45, 45));
    portraitImg->setContentMode(UIViewContentMode::ScaleAspectFit);
    portraitImg->setImage(UIImage::imageNamed("personal_portrait"));
    nameLabel = std::make_shared<UILabel>(CGRectMake(70, 10, width - 150, 25));
    numberLabel = std::make_shared<UILabel>(CGRectMake(70, 35, width - 150, 15));
    numberLabel->setFont(UIFont::systemFontOfSize(13));
    numberLabel->setTextColor(UIColor::grayColor());
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{portraitImg, nameLabel, numberLabel})
        contentView()->addSubview(view);
}

// Repeats the label frames of build() with the cell's real width, so a 375 wide cell gets labels
// of 225. Below 150 the width is held at 0 instead of going negative.
void ContactListViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = std::max<CGFloat>(0, bounds().width() - 150);
    nameLabel->setFrame(CGRectMake(70, 10, width, 25));
    numberLabel->setFrame(CGRectMake(70, 35, width, 15));
}

void ContactListViewController::viewDidLoad() {
    const CGRect bounds = view()->bounds();
    tableView_ = std::make_shared<UITableView>(CGRectMake(
        0, -kPullHeight, bounds.width(), bounds.height() + kPullHeight - MainViewController::topBarHeight()));
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    // The rows start at the view's top; the pull-to-refresh view waits in
    // the inset above them.
    tableView_->setContentInset({kPullHeight, 0, 0, 0});
    // With the offset at 0 the first row would sit at the table's own top, 44 above the view; -44
    // brings it down to the view's top edge.
    tableView_->setContentOffset({0, -kPullHeight});
    tableView_->setTableFooterView(std::make_shared<UIView>());
    auto self = selfAs<ContactListViewController>();
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
    view()->addSubview(tableView_);
    std::weak_ptr<ContactListViewController> weak = self;
    refresh::addHeaderWithCallback(tableView_, [weak] {
        if (auto screen = weak.lock()) screen->refresh();
    });
    // Last, because it reloads the table, which by then needs its data source. No pull is under
    // way, so false leaves the refresh header alone.
    loadEntries(false);
}

void ContactListViewController::refresh() { loadEntries(true); }

void ContactListViewController::loadEntries(bool refreshing) {
    AddressBookManager& book = AddressBookManager::sharedInstance();
    if (refreshing) book.clearAllData();
    localAddressBook_ = book.NewallContactsBySorted();
    // Added after the read, which replaces the whole map, and before the keys are collected, so
    // the typing row exists even with an empty address book.
    localAddressBook_[kTypeAccountKey] = {nullptr};
    allAddressKeys_.clear();
    for (const auto& [key, entries] : localAddressBook_) allAddressKeys_.push_back(key);
    // Orders keys by their first byte, taken as unsigned so that bytes from 0x80 up come after
    // ASCII, with an empty key last. The typing row's space is 0x20 and so precedes "#" (0x23) and
    // "A" (0x41). Keys sharing a first byte keep the map's order, because the sort is stable.
    std::stable_sort(allAddressKeys_.begin(), allAddressKeys_.end(), [](const std::string& a, const std::string& b) {
        if (b.empty()) return !a.empty();
        return !a.empty() && static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    });
    tableView_->reloadData();
    if (refreshing) refresh::headerEndRefreshing(*tableView_);
}

int ContactListViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(allAddressKeys_.size());
}

int ContactListViewController::numberOfRowsInSection(UITableView&, int section) {
    return static_cast<int>(localAddressBook_[allAddressKeys_.at(section)].size());
}

std::vector<std::string> ContactListViewController::sectionIndexTitlesForTableView(UITableView&) {
    return allAddressKeys_;
}

std::optional<CGFloat> ContactListViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return 65; }

std::optional<CGFloat> ContactListViewController::heightForHeaderInSection(UITableView&, int section) {
    return allAddressKeys_.at(section) == kTypeAccountKey ? 1 : 20;
}

std::shared_ptr<UIView> ContactListViewController::viewForHeaderInSection(UITableView&, int section) {
    const std::string& key = allAddressKeys_.at(section);
    if (key == kTypeAccountKey) return nullptr;
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 20));
    header->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(15, 0, 305, 20));
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor::darkGrayColor());
    label->setText(key);
    header->addSubview(label);
    auto line = std::make_shared<UIView>(CGRectMake(15, 19, 305, 0.5));
    line->setBackgroundColor(UIColor::lightGrayColor());
    header->addSubview(line);
    return header;
}

std::shared_ptr<UITableViewCell> ContactListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  NSIndexPath indexPath) {
    const std::shared_ptr<AddressBook>& entry =
        localAddressBook_[allAddressKeys_.at(indexPath.section)].at(indexPath.row);
    if (!entry) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kTypeAccountIdentifier);
        if (cell) return cell;
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kTypeAccountIdentifier);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto label = std::make_shared<UILabel>(CGRectMake(0, 25, tableView.frame().width(), 20));
        label->setBackgroundColor(UIColor::clearColor());
        label->setText("输入联系人账号");
        label->setFont(UIFont::systemFontOfSize(17));
        label->setTextAlignment(NSTextAlignment::Center);
        label->setUserInteractionEnabled(false);
        cell->contentView()->addSubview(label);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ContactListViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ContactListViewCell::kReuseIdentifier));
    if (!cell) cell = ContactListViewCell::make();
    // Portrait, name and number are all set on each pass, so a recycled cell shows nothing of the
    // contact it held before.
    cell->portraitImg->setImage(entry->head);
    cell->nameLabel->setText(entry->name());
    const std::string number = entry->firstPhone();
    cell->numberLabel->setText(number.empty() ? "无号码" : number);
    return cell;
}

void ContactListViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A copy rather than a reference, so the contact lives on here even if the map is replaced
    // meanwhile.
    const std::shared_ptr<AddressBook> entry =
        localAddressBook_[allAddressKeys_.at(indexPath.section)].at(indexPath.row);
    if (!entry) {
        auto alert = std::make_shared<UIAlertView>("", "输入你想要联系的用户账号", selfAs<ContactListViewController>(),
                                                   "取消", std::vector<std::string>{"确定"});
        alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
        alert->textFieldAtIndex(0)->setKeyboardType(UIKeyboardType::ASCIICapable);
        alert->setTag(kAccountAlertTag);
        alert->show();
        return;
    }
    const std::string number = entry->firstPhone();
    if (number.empty()) {
        auto alert = std::make_shared<UIAlertView>("提示", "该联系人无电话号码", nullptr, "确定");
        alert->setTag(kNoNumberAlertTag);
        alert->show();
        return;
    }
    openDetail(entry->name(), number);
}

void ContactListViewController::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    // Only the account alert's confirm button goes on; a cancel or a text of nothing but blanks
    // opens nothing.
    if (alert.tag() != kAccountAlertTag || index == alert.cancelButtonIndex()) return;
    const std::string account = String::trimmed(alert.textFieldAtIndex(0)->text());
    if (account.empty()) return;
    std::weak_ptr<ContactListViewController> weak = selfAs<ContactListViewController>();
    // openDetail() runs from the main loop after this callback has returned, so the push does not
    // happen inside the alert's own click handling. If the screen is gone by then, nothing opens.
    MainLoop::shared().postAfter(0.001, [weak, account] {
        if (auto screen = weak.lock()) screen->openDetail(account, account);
    });
}

// Without a home to push on, the choice is dropped. The number serves as phone and as account; for
// a typed "1001" the name is "1001" as well.
void ContactListViewController::openDetail(const std::string& name, const std::string& number) {
    auto home = mainView();
    if (!home) return;
    home->pushViewController(
        NavigationRegistry::shared().make("ContactDetailViewController",
                                          {{"name", name}, {"phone", number}, {"account", number}}),
        true);
}
