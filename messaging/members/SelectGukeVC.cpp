/*
 * Lets the user choose who a reminder, mass message or article goes to, then opens the matching
 * next screen. The section arrays are read once, when the view loads, and share one index per
 * section. Opening a section asks the server for its members; ticking its header box asks for
 * their count. Both replies arrive in NetDoOverSuccess, which tells them apart by the request name
 * stored last. The chosen group, the ticked ids and the count stay in this object until sureAction
 * hands them on, with the title deciding where.
 */
#include "messaging/members/SelectGukeVC.h"

#include "messaging/members/TagSectionHeaders.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/PatientModel.h"
#include "messaging/Tool.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/SessionViewCell.h"
#include "messaging/home/TabRouting.h"
#include "messaging/home/TitleBar.h"
#include "messaging/remind/RemindMsgVC.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

namespace {

// Added to the section number to tag a header's check box, so section 3 gets 100004, apart from
// the 10000 and 20000 bases groupView uses for its opener and arrow.
constexpr int kBoxTag = 100001;

// A missing key or a value that is not an array gives an empty list. An element that is not a
// string becomes "" instead of being skipped, so the entries behind it keep their index; the
// title, tag and friend arrays are matched by that index.
std::vector<std::string> textsOf(const PlistValue::Dictionary& dictionary, const std::string& key) {
    std::vector<std::string> texts;
    auto it = dictionary.find(key);
    const PlistValue::Array* array = it == dictionary.end() ? nullptr : it->second.array();
    if (!array) return texts;
    for (const PlistValue& value : *array) texts.push_back(value.string() ? *value.string() : "");
    return texts;
}

// The two images follow the button's selected state, so callers change the tick with setSelected
// alone.
std::shared_ptr<UIButton> checkBox(CGRect frame) {
    auto box = std::make_shared<UIButton>(UIButtonType::Custom);
    box->setFrame(frame);
    box->setImage(UIImage::imageNamed("check_off"));
    box->setImage(UIImage::imageNamed("check_on"), UIControlState::Selected);
    return box;
}

}  // namespace

GukeCell::GukeCell() : UITableViewCell(UITableViewCellStyle::Default, "GukeCell") {}

// The constructor leaves the portrait, label and box null; build creates them, so a usable cell
// has to come from here.
std::shared_ptr<GukeCell> GukeCell::make() {
    auto cell = std::make_shared<GukeCell>();
    cell->build();
    return cell;
}

void GukeCell::build() {
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    setFrame(CGRectMake(0, 0, width, 50));
    headerphoto = imageViewWithFrame(CGRectMake(10, 1, 40, 40));
    // Half of the 40-point side makes the portrait a circle, and clipping cuts the image to it.
    headerphoto->layer().cornerRadius = 20;
    headerphoto->setClipsToBounds(true);
    contentView()->addSubview(headerphoto);
    nameLabel = std::make_shared<UILabel>(CGRectMake(65, 13, 200, 24));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setFont(UIFont::systemFontOfSize(14));
    contentView()->addSubview(nameLabel);
    checkPatientbox = checkBox(CGRectMake(width - 48, 5, 40, 40));
    contentView()->addSubview(checkPatientbox);
    // Ends exactly on the cell's bottom edge: 49.75 + 0.25 = 50.
    auto line = std::make_shared<UIView>(CGRectMake(10, 49.75, width - 20, 0.25));
    line->setBackgroundColor(Tool::colorWithHexString("#bbbebf"));
    contentView()->addSubview(line);
}

// The title taken from the dictionary is more than a heading: sureAction compares it to pick the
// next screen.
std::shared_ptr<SelectGukeVC> SelectGukeVC::initWithData(const PlistValue::Dictionary& dictionary,
                                                         std::vector<PlistValue> messageList) {
    auto screen = std::make_shared<SelectGukeVC>();
    screen->dic_ = dictionary;
    screen->msgList_ = std::move(messageList);
    screen->title_ = tabrouting::textOf(dictionary, "title");
    return screen;
}

// The fixed title is the one sureAction tests before it passes the article, kept in dic_, to the
// conversation screen.
std::shared_ptr<SelectGukeVC> SelectGukeVC::initWithHJData(const PlistValue::Dictionary& article) {
    auto screen = std::make_shared<SelectGukeVC>();
    screen->dic_ = article;
    screen->title_ = "患教中心";
    return screen;
}

std::string SelectGukeVC::storeQuery() const {
    return "branchStoreId=" + UserInfo::sharedInstance().branchStoreId().value_or("");
}

void SelectGukeVC::viewDidLoad() {
    CDBaseVC::viewDidLoad();
    // With no stored sections the three arrays stay empty and the table shows nothing.
    const PlistValue::Dictionary sections =
        PatientModel::getInstance().getPatientInfo().value_or(PlistValue::Dictionary{});
    titleArray_ = textsOf(sections, "titleArray");
    tagArray_ = textsOf(sections, "tagArray");
    friendArray_ = textsOf(sections, "friendArray");
    titleUserName_ = titlebar::install(*this, title_);
    showSureTitle(48);
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    const CGRect screen = UIScreen::mainScreen().bounds();
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, 0, screen.width(), screen.height() - 20));
    tableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView_->setDataSource(selfAs<SelectGukeVC>());
    tableView_->setTableDelegate(selfAs<SelectGukeVC>());
    view()->addSubview(tableView_);
    tableView_->reloadData();
}

// Builds and installs a new button on each call. The count is left out when it is 0 and the width
// is 48, giving "确定"; a group the server counts as empty comes with width 80 and reads "确定(0)".
// The action holds the screen weakly because the screen owns the button.
void SelectGukeVC::showSureTitle(double width) {
    std::weak_ptr<SelectGukeVC> weak = selfAs<SelectGukeVC>();
    const std::string title =
        selectPatientNum_ == 0 && width == 48 ? std::string("确定") : "确定(" + std::to_string(selectPatientNum_) + ")";
    sureButton_ = titlebar::blueButton(title, CGRectMake(0, 0, width, 30), [weak] {
        if (auto self = weak.lock()) self->sureAction();
    });
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withCustomView(sureButton_));
    if (auto navigation = navigationController()) navigation->refreshBar();
}

bool SelectGukeVC::isOpen(int section) const {
    return std::find(selectedArr_.begin(), selectedArr_.end(), section) != selectedArr_.end();
}

int SelectGukeVC::numberOfSectionsInTableView(UITableView&) { return static_cast<int>(titleArray_.size()); }

// A closed section reports no rows, which is what collapses it.
int SelectGukeVC::numberOfRowsInSection(UITableView&, int section) {
    return isOpen(section) ? static_cast<int>(patientList_.size()) : 0;
}

// A tag of "1" marks a heading, 20 high; other sections, including any past the end of tagArray_,
// get 40.
std::optional<CGFloat> SelectGukeVC::heightForHeaderInSection(UITableView&, int section) {
    return section < static_cast<int>(tagArray_.size()) && tagArray_[section] == "1" ? 20 : 40;
}

// Headings return early, with neither opener nor check box, so they offer nothing to tap.
std::shared_ptr<UIView> SelectGukeVC::viewForHeaderInSection(UITableView&, int section) {
    if (tagArray_[section] == "1") return tagsections::headingView(titleArray_[section], 10);
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    std::weak_ptr<SelectGukeVC> weak = selfAs<SelectGukeVC>();
    auto header = tagsections::groupView(titleArray_[section], section, isOpen(section), width - 40, [weak, section] {
        if (auto self = weak.lock()) self->btnOpenList(section);
    });
    // On a 320-point screen the box spans 272 to 312 and the opening area 0 to 280. In the 8
    // points they share, the opening area lies on top and takes the touch.
    auto box = checkBox(CGRectMake(width - 48, 0, 40, 40));
    box->setTag(section + kBoxTag);
    box->setAccessibilityLabel("选择" + titleArray_[section]);
    // Each call builds a fresh box, so the tick is copied from the box tapped last, recognised by
    // its tag.
    if (selectBtn_ && selectBtn_->tag() == box->tag()) box->setSelected(selectBtn_->isSelected());
    // Captured weakly, since a box whose own handler held it strongly would keep itself alive.
    std::weak_ptr<UIButton> weakBox = box;
    box->addTarget(UIControlEvents::TouchDown, [weak, weakBox, section] {
        auto self = weak.lock();
        auto tapped = weakBox.lock();
        if (self && tapped) self->checkboxClick(tapped, section);
    });
    // Under the opening area, after the title.
    header->insertSubview(box, 1);
    return header;
}

std::shared_ptr<UITableViewCell> SelectGukeVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<GukeCell>(tableView.dequeueReusableCellWithIdentifier("GukeCell"));
    if (!cell) cell = GukeCell::make();
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    const JsonValue& member = patientList_[indexPath.row];
    // A null address sets the stock portrait directly, which also replaces the picture a reused
    // cell had from its earlier row.
    if (member["headImgUrl"].kind() == JsonValue::Kind::Null) {
        cell->headerphoto->setImage(UIImage::imageNamed("user_person"));
    } else {
        setImageWithURL(cell->headerphoto, member["headImgUrl"].stringValue(), UIImage::imageNamed("user_person"));
    }
    cell->nameLabel->setText(member["patientName"].stringValue());
    auto box = cell->checkPatientbox;
    box->setTag(indexPath.row);
    box->setAccessibilityLabel("选择" + member["patientName"].stringValue());
    // A reused cell still carries the handler of its earlier row; without this, one tap would also
    // run checkPatientboxClick with the old row number.
    box->removeAllTargets();
    std::weak_ptr<SelectGukeVC> weak = selfAs<SelectGukeVC>();
    std::weak_ptr<UIButton> weakBox = box;
    const int row = indexPath.row;
    box->addTarget(UIControlEvents::TouchUpInside, [weak, weakBox, row] {
        auto self = weak.lock();
        auto tapped = weakBox.lock();
        if (self && tapped) self->checkPatientboxClick(tapped, row);
    });
    // Shows the members of the group chosen by its header box as ticked, and overwrites the state
    // left by a reused cell.
    box->setSelected(indexPath.section == selectSection_);
    return cell;
}

// Closing sends no request; opening always asks again. The reload here turns the arrow at once,
// and the members requested appear with the second reload in NetDoOverSuccess.
void SelectGukeVC::btnOpenList(int section) {
    if (isOpen(section)) {
        std::erase(selectedArr_, section);
    } else {
        selectedArr_.push_back(section);
        loadFriends(friendArray_[section]);
    }
    tableView_->reloadData();
}

void SelectGukeVC::loadFriends(const std::string& tagType) {
    // Stored before the request goes out, because NetDoOverSuccess decides by this name how to
    // read the reply.
    req_ = kMembersRequest;
    YMNetLib::getInstance()->connectWithAction(kMembersRequest, "GET", storeQuery() + "&patientTagType=" + tagType, {},
                                               selfAs<SelectGukeVC>());
}

void SelectGukeVC::getPatientCount(const std::string& tagType) {
    req_ = kCountRequest;
    YMNetLib::getInstance()->connectWithAction(kCountRequest, "GET", storeQuery() + "&patientTagType=" + tagType, {},
                                               selfAs<SelectGukeVC>());
}

// One group at most is chosen. With section 2 chosen and section 4 tapped, the count falls to 0
// and the button to its plain title, then section 4's type is stored and its count requested.
// Tapping section 4 again finds its box already ticked, so it toggles off and patientType_ is
// emptied.
void SelectGukeVC::checkboxClick(const std::shared_ptr<UIButton>& box, int section) {
    selectSection_ = 0;
    if (selectBtn_) {
        // The group chosen before is dropped, and its count with it.
        selectBtn_.reset();
        tableView_->reloadData();
        selectPatientNum_ = 0;
        showSureTitle(48);
    }
    // Kept even when the tap clears the tick: viewForHeaderInSection reads the state from this box
    // when it rebuilds the headers.
    selectBtn_ = box;
    box->setSelected(!box->isSelected());
    if (box->isSelected()) {
        getPatientCount(friendArray_[section]);
        selectSection_ = section;
        patientType_ = friendArray_[section];
    } else {
        patientType_.clear();
    }
    // Redraws headers and member rows from the new selectBtn_ and selectSection_.
    tableView_->reloadData();
}

// Each id is stored with a trailing comma, so user 17 becomes "17,", and unticking must search for
// the same form. The search may find nothing: a member shown as ticked through its group was never
// added to userIds_.
void SelectGukeVC::checkPatientboxClick(const std::shared_ptr<UIButton>& box, int row) {
    box->setSelected(!box->isSelected());
    const std::string entry = patientList_[row]["userId"].stringValue() + ",";
    if (box->isSelected()) {
        ++selectPatientNum_;
        userIds_.push_back(entry);
    } else {
        --selectPatientNum_;
        if (auto it = std::find(userIds_.begin(), userIds_.end(), entry); it != userIds_.end()) userIds_.erase(it);
    }
    showSureTitle(selectPatientNum_ != 0 ? 90 : 48);
}

// A reply without success state 1 is dropped, leaving the present list and count as they were.
void SelectGukeVC::NetDoOverSuccess(const JsonValue& reply) {
    if (YMNetDataUtil::getSuccessState(reply) != 1) return;
    if (req_ == kMembersRequest) {
        patientList_ = reply["patientList"].arrayElements();
        tableView_->reloadData();
    } else if (req_ == kCountRequest) {
        // The server's count replaces the number held so far; later member taps add to or subtract
        // from it.
        selectPatientNum_ = static_cast<std::int32_t>(reply["count"].integerValue());
        showSureTitle(80);
    }
}

void SelectGukeVC::showNotice() {
    auto alert =
        UIAlertController::alertControllerWithTitle("系统提示", "请至少选择一个会员", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("知道了", UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// The ids go to the selection store before the count is checked, so they are handed over even when
// the notice stops the flow. A zero count includes a newly switched group whose count has not
// arrived yet.
void SelectGukeVC::sureAction() {
    PatientModel::getInstance().setUserIds(userIds_);
    if (selectPatientNum_ == 0) {
        showNotice();
        return;
    }
    std::shared_ptr<UIViewController> next;
    // Both reminder titles pass through the text library first; articles and other mass messages
    // go straight to the conversation screen. patientType_ is empty when no group is chosen, and
    // the article route turns that into no value.
    if (title_ == "测量提醒" || title_ == "用药提醒") {
        next = RemindMsgVC::initWithData({{"title", title_}, {"patientType", patientType_}});
    } else if (title_ == "患教中心") {
        next = ChatViewController::initWithHJData(
            dic_, patientType_.empty() ? std::nullopt : std::optional<std::string>(patientType_));
    } else {
        next = ChatViewController::initPatientType(patientType_);
    }
    titlebar::pushHidingBottomBar(*this, next);
}
