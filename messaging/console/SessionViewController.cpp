/*
 * Shows the conversation list and opens the tapped conversation. Notifications and the home call
 * prepareDisplay(), which posts reload() to the main loop; reload() replaces sessionArray_ from
 * the local store and the table then reads that array through the data source methods. An empty
 * array is shown as one placeholder row, so the row count, height, cell and selection methods test
 * for it before a row is used as an index. Pushes and toasts go through mainView(), which is
 * checked for null first.
 */
#include "messaging/console/SessionViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "app/ui/util/StringUtils.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/home/ConnectionHeader.h"
#include "messaging/home/DeskConsultation.h"
#include "messaging/home/SessionDeletion.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UILabel.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr CGFloat kRowHeight = 65;
// The placeholder's label spans y 100 to 150, so this height must stay at least 150; 170 leaves 20
// below the text.
constexpr CGFloat kPlaceholderHeight = 170;
constexpr const char* kPlaceholderIdentifier = "sessionnomessageCellidentifier";

}  // namespace

// Takes back the observers that viewDidLoad() registered under this pointer.
SessionViewController::~SessionViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void SessionViewController::viewDidLoad() {
    const CGRect bounds = view()->bounds();
    // The home's bar is taken off the height: a view 568 high gives a table 504 high.
    tableView_ = std::make_shared<UITableView>(
        CGRectMake(0, 0, bounds.width(), bounds.height() - MainViewController::topBarHeight()));
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    // In UIKit an empty footer keeps separator lines out of the blank space below the last row.
    tableView_->setTableFooterView(std::make_shared<UIView>());
    auto self = selfAs<SessionViewController>();
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
    view()->addSubview(tableView_);

    // The center outlives this screen. A strong pointer in its callbacks would keep the screen
    // alive, and the destructor that removes them would not run.
    std::weak_ptr<SessionViewController> weak = self;
    auto& center = NSNotificationCenter::defaultCenter();
    for (const char* name :
         {KNOTIFICATION_onMesssageChanged, KNOTIFICATION_onReceivedGroupNotice, KNotice_MainViewDidAppear}) {
        center.addObserver(this, name, [weak](const NSNotification&) {
            if (auto screen = weak.lock()) screen->prepareDisplay();
        });
    }
    // Redraws the rows from the sessions already held, without reading the store again.
    center.addObserver(this, KNotice_ReloadSessionGroup, [weak](const NSNotification&) {
        if (auto screen = weak.lock()) screen->tableView_->reloadData();
    });
    center.addObserver(this, KNOTIFICATION_onConnected, [weak](const NSNotification& notification) {
        if (auto screen = weak.lock()) screen->connectionChanged(notification);
    });
}

void SessionViewController::prepareDisplay() {
    std::weak_ptr<SessionViewController> weak = selfAs<SessionViewController>();
    // The caller returns before the store is read. A screen destroyed before the posted turn is
    // simply skipped.
    MainLoop::shared().post([weak] {
        if (auto screen = weak.lock()) screen->reload();
    });
}

void SessionViewController::reload() {
    // The home may call prepareDisplay() on a tab before viewDidLoad() has made its table.
    if (!tableView_) return;
    // The array and the table have to change together: row indexes asked for later refer to the
    // new array, so reloadData() follows at once.
    sessionArray_ = DeviceDBHelper::sharedInstance().getMyCustomSession();
    tableView_->reloadData();
}

// Against the current calendar day; the day before today counts as
// yesterday also across a month's start.
std::string SessionViewController::getDateDisplayString(std::int64_t milliseconds) {
    // The store counts milliseconds and NSDate seconds; dividing by 1000.0 keeps the fraction, so
    // 1500 becomes 1.5.
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0);
    const NSDate now = NSDate::date();
    // The year is tested for yesterday too: on 1 March, 28 February of a common year reads as 昨天,
    // but on 1 January, 31 December gets the full date with its year.
    const bool sameYear = NSCalendar::components(date).year == NSCalendar::components(now).year;
    std::string format = "yyyy-MM-dd HH:mm:ss";
    if (NSCalendar::isSameDay(date, now)) {
        format = "今天 HH:mm:ss";
    } else if (sameYear && NSCalendar::isSameDay(date, NSCalendar::dateByAddingDays(now, -1))) {
        format = "昨天 HH:mm:ss";
    } else if (sameYear) {
        format = "MM-dd HH:mm:ss";
    }
    return NSDateFormatter(format).stringFromDate(date);
}

void SessionViewController::connectionChanged(const NSNotification& notification) {
    // A notification whose object is not an RVError leaves the header as it is.
    const RVError* error = notification.objectAs<RVError>();
    if (!error) return;
    // Code 200 gives state 2 and code 100 gives state 0; every other code counts as failed, state
    // 1.
    updateLoginStates(error->errorCode == 200 ? 2 : error->errorCode == 100 ? 0 : 1);
}

void SessionViewController::updateLoginStates(int state) {
    // Needs the table, so it must not be called before viewDidLoad().
    tableView_->setTableHeaderView(connectionheader::forState(state));
}

// Asked at every reload, after a deletion too: while the list is empty the
// table shows no separators.
int SessionViewController::numberOfRowsInSection(UITableView& tableView, int) {
    tableView.setSeparatorStyle(sessionArray_.empty() ? UITableViewCellSeparatorStyle::None
                                                      : UITableViewCellSeparatorStyle::SingleLine);
    // The single row for an empty list is the placeholder, not a session.
    return sessionArray_.empty() ? 1 : static_cast<int>(sessionArray_.size());
}

std::optional<CGFloat> SessionViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return sessionArray_.empty() ? kPlaceholderHeight : kRowHeight;
}

std::shared_ptr<UITableViewCell> SessionViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                              NSIndexPath indexPath) {
    if (sessionArray_.empty()) {
        // The placeholder's text does not vary, so a reused cell goes back untouched.
        auto cell = tableView.dequeueReusableCellWithIdentifier(kPlaceholderIdentifier);
        if (cell) return cell;
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kPlaceholderIdentifier);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto label = std::make_shared<UILabel>(CGRectMake(0, 100, tableView.frame().width(), 50));
        label->setTextColor(UIColor::darkGrayColor());
        label->setTextAlignment(NSTextAlignment::Center);
        label->setText("暂无聊天消息");
        cell->contentView()->addSubview(label);
        return cell;
    }
    std::weak_ptr<SessionViewController> weak = selfAs<SessionViewController>();
    auto cell = SessionViewCell::dequeueWithLongPress(tableView, [weak](UIGestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) screen->cellLongPress(recognizer);
    });
    const RVSession& session = *sessionArray_[indexPath.row];
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    // The group notices' session has no contact behind it: its id serves as the name and its
    // portrait is fixed.
    if (session.type == RVSession::kGroupNoticeType) {
        cell->nameLabel->setText(session.sessionId);
        cell->portraitImg->setImage(UIImage::imageNamed("logo80x80"));
    } else {
        cell->nameLabel->setText(global.getOtherNameWithPhone(session.sessionId));
        cell->portraitImg->setImage(UIImage::imageNamed(global.getOtherImageWithPhone(session.sessionId)));
    }
    cell->contentLabel->setText(String::trimmed(session.text));
    cell->dateLabel->setText(getDateDisplayString(session.dateTime));
    // Only ids starting with "g" are looked up as groups; other conversations count as having
    // notices on.
    const bool noticesOff =
        session.sessionId.starts_with("g") && !IMMsgDBAccess::sharedInstance().isNoticeOfGroupId(session.sessionId);
    cell->noPushImg->setHidden(!noticesOff);
    // The mark and the badge exclude each other: 3 unread with notices on shows "3", with notices
    // off only the mark. Both are set on each pass because a reused cell still carries its former
    // row's state.
    const bool badge = !noticesOff && session.unreadCount > 0;
    cell->unReadLabel->setHidden(!badge);
    cell->unReadLabel->setText(badge ? std::to_string(session.unreadCount) : "");
    return cell;
}

void SessionViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    if (sessionArray_.empty()) return;
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A pointer of its own keeps the session alive should sessionArray_ be replaced while the
    // conversation opens. The object is shared with the array, so the zeroed count shows at the
    // reload below.
    const std::shared_ptr<RVSession> session = sessionArray_[indexPath.row];
    session->setUnreadCount(0);
    auto home = mainView();
    if (session->type == RVSession::kGroupNoticeType) {
        if (home) home->pushViewController(NavigationRegistry::shared().make("GroupNoticeViewController"), true);
    } else if (session->sessionId == DemoGlobalClass::customerServiceAccount()) {
        openDesk();
    } else if (home) {
        home->pushViewController(ChatViewController::initWithSessionId(session->sessionId), true);
    }
    tableView_->reloadData();
}

void SessionViewController::openDesk() {
    // The consultation answers through callbacks, and the screen may be gone by then. The home is
    // therefore looked up when the answer arrives, not now.
    std::weak_ptr<SessionViewController> weak = selfAs<SessionViewController>();
    desk::startConsultation(
        *this,
        [weak](const std::shared_ptr<UIViewController>& chat) {
            auto screen = weak.lock();
            if (auto home = screen ? screen->mainView() : nullptr) home->pushViewController(chat, true);
        },
        [weak](const std::string& text) {
            auto screen = weak.lock();
            if (auto home = screen ? screen->mainView() : nullptr) home->showToast(text);
        });
}

void SessionViewController::cellLongPress(UIGestureRecognizer& recognizer) {
    sessiondeletion::offer(recognizer, *this, tableView_, sessionArray_);
}
