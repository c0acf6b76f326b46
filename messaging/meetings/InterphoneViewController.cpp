/*
 * Lists the intercom ids held in DemoGlobalClass and takes the user into the one that is tapped.
 * The screen keeps no copy of the ids: the table callbacks read the shared array, and viewRefresh
 * reloads the table when the screen appears or a relevant notice arrives. A tap either reopens the
 * current room or leaves it and goes through joinInterphone, whose callback stores the new current
 * id and calls pushRoom. startInterphone gives up the current room and opens the creation screen,
 * which comes back through pushRoom once its intercom exists.
 */
#include "messaging/meetings/InterphoneViewController.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVMeetingManager.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/IntercomingViewController.h"
#include "messaging/meetings/InterphoneCreateViewController.h"
#include "messaging/meetings/MeetingToast.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

#include <utility>

using namespace platform;

namespace {

constexpr std::uint32_t kInvited = 201;
constexpr std::uint32_t kInterphoneOver = 204;
// Marks the id label inside a cell, so that a reused cell's label can be found and given a new
// text.
constexpr int kIdTag = 1001;
constexpr const char* kCellId = "interphonemember_cellid";

// Returns null when there is no device instance or it has no meeting manager; callers must check.
std::shared_ptr<RVMeetingManager> meetingManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->meetingManager() : nullptr;
}

std::shared_ptr<UIColor> grey(double level) { return UIColor::colorWithRed(level, level, level, 1); }

}  // namespace

// The notification centre was given this object's address as the observer, so the entry must be
// gone before the object is. observing_ is false if viewDidLoad never ran or returnClicked has
// already removed it.
InterphoneViewController::~InterphoneViewController() {
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
}

// The reference leads to the live shared array, so a row index holds only until that array next
// changes.
const std::vector<std::string>& InterphoneViewController::interphoneIdArray() const {
    return DemoGlobalClass::sharedInstance().interphoneArray();
}

void InterphoneViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(UIColor::whiteColor());
    navigationItem().title = "对讲列表";
    std::weak_ptr<InterphoneViewController> weak = selfAs<InterphoneViewController>();
    auto back = UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->returnClicked();
    });
    navigationItem().setLeftBarButtonItem(back);
    auto start = UIBarButtonItem::withTitle("发起对讲", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->startInterphone();
    });
    start->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(start);

    auto header = std::make_shared<UIImageView>(UIImage::imageNamed("point_bg"));
    header->setFrame(CGRectMake(0, 0, 320, 29));
    view()->addSubview(header);
    auto headerLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 320, 29));
    headerLabel->setBackgroundColor(UIColor::clearColor());
    headerLabel->setTextColor(UIColor::whiteColor());
    headerLabel->setFont(UIFont::systemFontOfSize(13));
    headerLabel->setTextAlignment(NSTextAlignment::Center);
    headerLabel->setText("点击即可加入实时对讲");
    view()->addSubview(headerLabel);

    // This view and the list are both added here and overlap; viewRefresh makes one of them
    // visible through its alpha.
    noneView_ = std::make_shared<UIView>(CGRectMake(0, 29, 320, 480));
    auto noneLabel = std::make_shared<UILabel>(CGRectMake(0, 30, 320, 25));
    noneLabel->setFont(UIFont::systemFontOfSize(15));
    noneLabel->setTextAlignment(NSTextAlignment::Center);
    noneLabel->setTextColor(grey(150 / 255.0));
    noneLabel->setText("没有收到对讲邀请，可以主动发起");
    noneView_->addSubview(noneLabel);
    auto noneButton = UIButton::buttonWithType(UIButtonType::Custom);
    noneButton->setFrame(CGRectMake(82, 70, 136, 38));
    noneButton->setTitle("发起实时对讲");
    noneButton->setTitleColor(UIColor::whiteColor());
    noneButton->setBackgroundImage(UIImage::imageNamed("button03_off"), UIControlState::Normal);
    noneButton->setBackgroundImage(UIImage::imageNamed("button03_on"), UIControlState::Highlighted);
    noneButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->startInterphone();
    });
    noneView_->addSubview(noneButton);
    view()->addSubview(noneView_);

    interphoneListView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Plain);
    interphoneListView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    interphoneListView_->setTableFooterView(std::make_shared<UIView>());
    interphoneListView_->setRowHeight(44);
    interphoneListView_->setDataSource(selfAs<InterphoneViewController>());
    interphoneListView_->setTableDelegate(selfAs<InterphoneViewController>());
    view()->addSubview(interphoneListView_);

    NSNotificationCenter::defaultCenter().addObserver(
        this, KNOTIFICATION_onReceiveInterphoneMeetingMsg, [weak](const NSNotification& notification) {
            // The observer is registered with a plain address, so the closure uses its weak
            // pointer to reach the screen. A notification that yields no RVInterphoneMeetingMsg is
            // dropped.
            auto self = weak.lock();
            auto message = notification.objectAs<RVInterphoneMeetingMsg>();
            if (self && message) self->onReceiveInterphoneMsg(*message);
        });
    observing_ = true;
}

void InterphoneViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    viewRefresh();
}

void InterphoneViewController::viewDidLayoutSubviews() {
    // The check covers a layout pass that comes before viewDidLoad has made the table.
    if (interphoneListView_) interphoneListView_->setFrame(view()->bounds());
}

void InterphoneViewController::viewRefresh() {
    // This check covers noneView_ as well, because viewDidLoad makes it before the list.
    if (!interphoneListView_) return;
    const bool any = !interphoneIdArray().empty();
    interphoneListView_->setAlpha(any ? 1 : 0);
    noneView_->setAlpha(any ? 0 : 1);
    interphoneListView_->reloadData();
}

void InterphoneViewController::onReceiveInterphoneMsg(const RVInterphoneMeetingMsg& message) {
    // The handler changes no ids itself: the shared array must already be updated when the notice
    // is posted, or the reload shows the old list. Notices of other types leave the table alone.
    if (message.type == kInvited || message.type == kInterphoneOver) viewRefresh();
}

int InterphoneViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(interphoneIdArray().size());
}

std::shared_ptr<UITableViewCell> InterphoneViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                 NSIndexPath indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellId);
        auto content = cell->contentView();
        // Walks a copy of the subviews, because removing a view changes the list it is taken from.
        for (auto subview : std::vector<std::shared_ptr<UIView>>(content->subviews())) subview->removeFromSuperview();
        auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("icon01"));
        icon->setFrame(CGRectMake(12, 12, 20, 20));
        icon->setCenter({22, 22});
        content->addSubview(icon);
        auto idLabel = std::make_shared<UILabel>(CGRectMake(44, 0, 232, 44));
        idLabel->setFont(UIFont::systemFontOfSize(17));
        idLabel->setTag(kIdTag);
        content->addSubview(idLabel);
        auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("icon02"));
        arrow->setFrame(CGRectMake(288, 12, 20, 20));
        arrow->setCenter({298, 22});
        content->addSubview(arrow);
    }
    // Stands outside the creation branch so that reused cells get the id of their new row too.
    if (auto idLabel = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kIdTag))) {
        idLabel->setText(interphoneIdArray()[indexPath.row]);
    }
    return cell;
}

void InterphoneViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    // The id is copied out first, since leaving a room below may change shared state. A row beyond
    // the end of the array, possible if it shrank since the last reload, gives an empty id, and
    // the tap then merely clears the selection.
    const std::string id = indexPath.row < static_cast<int>(interphoneIdArray().size())
                               ? interphoneIdArray()[indexPath.row]
                               : std::string();
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (id.empty()) return;
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    const std::string current = global.curinterphoneid().value_or("");
    // Three cases: with room A current, tapping A reopens its screen without joining again;
    // tapping B forgets A, exits it and joins B; with no current room the tapped one is joined
    // directly.
    if (!current.empty() && current == id) return pushRoom(id);
    if (!current.empty()) {
        // Cleared before exitMeeting, so whatever that call sets off directly already finds no
        // current room.
        global.setCurinterphoneid(std::nullopt);
        if (auto manager = meetingManager()) manager->exitMeeting();
    }
    joinInterphone(id);
}

void InterphoneViewController::joinInterphone(const std::string& interphoneId) {
    auto manager = meetingManager();
    if (!manager) return;
    auto progress = chat::ProgressHUD::show(view(), "请稍后...");
    // Kept in a member as well as in the closure, so that startInterphone can take the indicator
    // down while the join is still pending.
    joining_ = progress;
    std::weak_ptr<InterphoneViewController> weak = selfAs<InterphoneViewController>();
    manager->joinMeeting(interphoneId, RVMeetingManager::kInterphone, std::nullopt,
                         [weak, progress, interphoneId](const RVError& error, const std::string& meetingNo) {
                             // Comes before the check of the screen, so the indicator is hidden
                             // even if the screen no longer exists.
                             progress->hide();
                             auto self = weak.lock();
                             if (!self) return;
                             self->joining_.reset();
                             // A success without a meeting number takes the error branch and
                             // leaves the current id as it was.
                             if (error.succeeded() && !meetingNo.empty()) {
                                 // The stored id is the number from the answer, while the room
                                 // gets the tapped id. didSelectRowAtIndexPath compares the stored
                                 // one with list ids, so reopening without a new join relies on
                                 // the two being equal.
                                 DemoGlobalClass::sharedInstance().setCurinterphoneid(meetingNo);
                                 self->pushRoom(interphoneId);
                             } else {
                                 meetings::showErrorToast(self->view(), error);
                             }
                         });
}

// Also called by the creation screen once its intercom exists, so it neither joins nor sets the
// current id: the caller must have done both. Without a navigation controller nothing opens.
void InterphoneViewController::pushRoom(const std::string& interphoneId) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto room = std::make_shared<IntercomingViewController>();
    room->setCurInterphoneId(interphoneId);
    room->setBackView(selfAs<UIViewController>());
    // The standard back button would pop the room without leaving the intercom; hiding it makes
    // the user go through the room's own exit.
    room->navigationItem().hidesBackButton = true;
    navigation->pushViewController(room, true);
}

// The current room is given up before the creation screen opens, so backing out of that screen
// does not restore it. exitMeeting is called even when no current id was set.
void InterphoneViewController::startInterphone() {
    DemoGlobalClass::sharedInstance().setCurinterphoneid(std::nullopt);
    if (auto manager = meetingManager()) manager->exitMeeting();
    // The exchange empties joining_ as it hides the indicator, so the member does not go on
    // pointing to a hidden one.
    if (joining_) std::exchange(joining_, nullptr)->hide();
    auto navigation = navigationController();
    if (!navigation) return;
    auto create = std::make_shared<InterphoneCreateViewController>();
    create->setBackView(selfAs<InterphoneViewController>());
    navigation->pushViewController(create, true);
}

void InterphoneViewController::returnClicked() {
    // Notices stop as soon as the user goes back, without waiting for the destructor; clearing the
    // flag keeps the destructor from removing the observer a second time.
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
