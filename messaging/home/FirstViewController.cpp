/*
 * One object serves as data source and delegate for two tables, the conversation list and the
 * search results, and tells them apart by comparing the table it is handed with tableView_.
 * Conversations flow from the local database through prepareDisplay into sessionArray_, which is
 * reread whenever a message or group notice is announced. Search flows from a network reply into
 * patientList_ and items_, and the typed text then narrows items_ to searchResults_. Taps mostly
 * leave as notifications that the enclosing home screen turns into pushes. viewDidLoad creates the
 * tables and the search bar, so it has to run before the other instance methods are used.
 */
#include "messaging/home/FirstViewController.h"

#include "app/core/UserInfo.h"
#include "app/screens/IMDeviceForUser.h"
#include "app/ui/ImageViewLoading.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/Tool.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/ConnectionHeader.h"
#include "messaging/home/DeskConsultation.h"
#include "messaging/home/HomeViewController.h"
#include "messaging/home/SessionDeletion.h"
#include "messaging/home/SessionViewCell.h"
#include "messaging/home/TabRouting.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr CGFloat kSearchBarH = 44;
constexpr CGFloat kGroupRowH = 55;
constexpr const char* kArticleMark = "[患教]";
constexpr const char* kThumbnailQuery = "?imageView2/1/w/50/h/50";
constexpr const char* kStaffGroupName = "药师管理组";

// Cuts blanks at both ends and keeps those inside: for " a b " the first kept position is 1 and
// the last is 3, so three characters, "a b", remain. Text made of blanks alone has to return
// early, because substr throws when its start is npos.
std::string trimmed(const std::string& text) {
    const char* blank = " \t\r\n";
    const auto first = text.find_first_not_of(blank);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// An article shows only its mark and title, the part before the first "&".
std::string summaryOf(const std::string& text) {
    // Both the mark and an "&" are needed for a cut: "[患教]Diet&12" becomes "[患教]Diet", while "salt
    // & sugar" has no mark and stays whole.
    const std::string summary = trimmed(text);
    if (summary.find(kArticleMark) != std::string::npos && summary.find('&') != std::string::npos)
        return summary.substr(0, summary.find('&'));
    return summary;
}

}  // namespace

// Drops the registrations made under this pointer in viewDidLoad. Their handlers hold weak
// pointers, so they don't keep the screen alive and this destructor can run.
FirstViewController::~FirstViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void FirstViewController::viewDidLoad() {
    PatientDB::viewDidLoad();
    view()->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    const CGFloat width = view()->frame().width();

    searchBar_ = std::make_shared<UISearchBar>();
    searchBar_->setFrame(CGRectMake(0, 0, width, kSearchBarH));
    searchBar_->setPlaceholder("搜索");
    searchBar_->backgroundImage = UIImage::imageNamed("search_frame");
    view()->addSubview(searchBar_);
    search_ = UISearchDisplayController::make(searchBar_, selfAs<UIViewController>());
    auto self = selfAs<FirstViewController>();
    search_->setDelegate(self);
    search_->setSearchResultsDataSource(self);
    search_->setSearchResultsDelegate(self);
    navigationItem().hidesBackButton = true;

    auto groupRow = std::make_shared<UIButton>(UIButtonType::Custom);
    groupRow->setFrame(CGRectMake(0, kSearchBarH, width, kGroupRowH));
    groupRow->setBackgroundColor(UIColor::whiteColor());
    auto groupImage = imageViewWithFrame(CGRectMake(10, 7.5, 40, 40));
    groupImage->setImage(UIImage::imageNamed("user_person"));
    groupRow->addSubview(groupImage);
    auto groupLabel = std::make_shared<UILabel>(CGRectMake(55, 10, 140, 15));
    groupLabel->setText(kStaffGroupName);
    groupLabel->setFont(UIFont::systemFontOfSize(15));
    groupRow->addSubview(groupLabel);
    auto line = std::make_shared<UIView>(CGRectMake(0, 53, width, 0.5));
    line->setBackgroundColor(Tool::colorWithHexString("#bbbebf"));
    groupRow->addSubview(line);
    // The row belongs to the screen's view, so a handler with a strong pointer would form a cycle
    // and the screen would never be freed. The notification handlers below use the same weak
    // pointer.
    std::weak_ptr<FirstViewController> weak = self;
    groupRow->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->groupAction();
    });
    view()->addSubview(groupRow);

    // The list ends with the screen's view and follows its height, so that
    // its last row can be scrolled into view.
    const CGRect screen = UIScreen::mainScreen().bounds();
    // The list starts under the search bar and the staff row, at 44 + 55 = 99. A view 568 high
    // leaves it 469.
    tableView_ = std::make_shared<UITableView>(CGRectMake(0, kSearchBarH + kGroupRowH, screen.width(),
                                                          view()->frame().height() - kSearchBarH - kGroupRowH));
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    // In UIKit an empty footer stops a plain table from drawing separators for the unused space
    // below its last row.
    tableView_->setTableFooterView(std::make_shared<UIView>());
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
    view()->addSubview(tableView_);
    sessionArray_.clear();

    auto& center = NSNotificationCenter::defaultCenter();
    for (const char* name : {KNOTIFICATION_onMesssageChanged, KNOTIFICATION_onReceivedGroupNotice}) {
        center.addObserver(this, name, [weak](const NSNotification&) {
            if (auto screen = weak.lock()) screen->prepareDisplay();
        });
    }
    center.addObserver(this, KNOTIFICATION_onConnected, [weak](const NSNotification& notification) {
        if (auto screen = weak.lock()) screen->linkSuccess(notification);
    });
    // This redraws the sessions already held without rereading the database. Names, portraits and
    // notice settings are looked up again as the cells are built.
    center.addObserver(this, KNotice_ReloadSessionGroup, [weak](const NSNotification&) {
        if (auto screen = weak.lock()) screen->tableView_->reloadData();
    });

    if (auto device = imDeviceForUser()) device->setDelegate(DeviceDelegateHelper::sharedInstance());
    tableView_->reloadData();
    // The database is opened before prepareDisplay, at the end of this method, asks the same
    // helper for the sessions. The reload just above still sees an empty sessionArray_ and so
    // shows the blank row.
    DeviceDBHelper::sharedInstance().openDataBasePath(UserInfo::sharedInstance().voipAccount().value_or(""));
    patientList_.clear();
    items_.clear();
    searchResults_.clear();
    prepareDisplay();
}

// Rebuilds the whole list in the order the helper returns it, leaving out the mass-send session.
// Row numbers taken before a call may therefore mean another session afterwards.
void FirstViewController::prepareDisplay() {
    sessionArray_.clear();
    for (const auto& session : DeviceDBHelper::sharedInstance().getMyCustomSession()) {
        if (session->sessionId != ChatMode::kMassSessionId) sessionArray_.push_back(session);
    }
    tableView_->reloadData();
}

// Nothing is pushed from here: HomeViewController observes this name and opens the staff group
// chat.
void FirstViewController::groupAction() {
    NSNotificationCenter::defaultCenter().postNotificationName(tabrouting::kGroupChart);
}

// Picks the shortest form that still identifies the day, by comparing calendar fields rather than
// elapsed hours. On 15 March, a time on 14 March gets "昨天", one on 13 March starts with "03-13",
// and one from an earlier year keeps its full date. Dividing by 1000.0 turns the milliseconds into
// seconds without dropping the fraction.
std::string FirstViewController::getDateDisplayString(std::int64_t milliseconds) {
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0);
    const NSDateComponents day = NSCalendar::components(date);
    const NSDateComponents today = NSCalendar::components(NSDate::date());
    std::string format = "yyyy-MM-dd HH:mm:ss";
    if (day.year == today.year && day.month == today.month && day.day == today.day) {
        format = "今天 HH:mm:ss";
    } else if (day.year == today.year && day.month == today.month && today.day - day.day == 1) {
        format = "昨天 HH:mm:ss";
    } else if (day.year == today.year) {
        format = "MM-dd HH:mm:ss";
    }
    return NSDateFormatter(format).stringFromDate(date);
}

// Maps the error object carried by the notification to a banner state: code 200 gives 2, code 100
// gives 0. Any other code, or a notification without an error object, counts as failed and gives
// 1.
void FirstViewController::linkSuccess(const NSNotification& notification) {
    const RVError* error = notification.objectAs<RVError>();
    if (error && error->errorCode == 200) {
        updateLoginStates(2);
    } else if (error && error->errorCode == 100) {
        updateLoginStates(0);
    } else {
        updateLoginStates(1);
    }
}

void FirstViewController::updateLoginStates(int state) {
    // linkview_ remembers the banner on show so that the next change can remove it. For state 2
    // the new value is null, which leaves the table without a header.
    if (linkview_) linkview_->removeFromSuperview();
    linkview_ = connectionheader::forState(state);
    tableView_->setTableHeaderView(linkview_);
}

// An empty conversation list still reports one row, the blank one, whereas an empty search reports
// none. The height, cell and tap methods repeat the same test on sessionArray_ and must stay in
// step with this one, or row 0 would be looked up in an empty vector.
int FirstViewController::numberOfRowsInSection(UITableView& tableView, int) {
    if (&tableView != tableView_.get()) return static_cast<int>(searchResults_.size());
    return sessionArray_.empty() ? 1 : static_cast<int>(sessionArray_.size());
}

std::optional<CGFloat> FirstViewController::heightForRowAtIndexPath(UITableView& tableView, NSIndexPath) {
    // The blank row is taller because its label reaches down to 100 + 50 = 150. Search rows are 52
    // high even when there are no conversations.
    return &tableView == tableView_.get() && sessionArray_.empty() ? 170 : 52;
}

std::shared_ptr<UITableViewCell> FirstViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                            NSIndexPath indexPath) {
    if (&tableView != tableView_.get()) return searchCell(tableView, indexPath.row);
    // Without conversations the list is one blank row, without separators.
    tableView.setSeparatorStyle(sessionArray_.empty() ? UITableViewCellSeparatorStyle::None
                                                      : UITableViewCellSeparatorStyle::SingleLine);
    if (sessionArray_.empty()) {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "sessionnomessageCellidentifier");
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto label = std::make_shared<UILabel>(CGRectMake(0, 100, cell->frame().width(), 50));
        label->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
        label->setFont(UIFont::systemFontOfSize(15));
        label->setTextColor(UIColor::darkGrayColor());
        label->setTextAlignment(NSTextAlignment::Center);
        cell->contentView()->addSubview(label);
        return cell;
    }
    std::weak_ptr<FirstViewController> weak = selfAs<FirstViewController>();
    // The table keeps its cells and the screen keeps the table, so the long-press handler must not
    // own the screen.
    auto cell = SessionViewCell::dequeueWithLongPress(tableView, [weak](UIGestureRecognizer& recognizer) {
        if (auto screen = weak.lock()) screen->cellLongPress(recognizer);
    });
    const RVSession& session = *sessionArray_[indexPath.row];
    // Cells are reused, so each of the three branches sets both the name and the portrait; a
    // branch that left one out could show the previous row's.
    if (session.type == RVSession::kGroupNoticeType) {
        cell->nameLabel->setText(session.sessionId);
        cell->portraitImg->setImage(UIImage::imageNamed("logo80x80"));
    } else if (session.sessionId == HomeViewController::staffGroupId()) {
        // The staff group's conversation is the staff group's, as its fixed row.
        cell->nameLabel->setText(kStaffGroupName);
        cell->portraitImg->setImage(UIImage::imageNamed("user_person"));
    } else {
        // This branch relies on queryByVoip supplying both entries read below, including for an id
        // it doesn't know.
        const auto profile = queryByVoip(session.sessionId);
        cell->nameLabel->setText(profile.at("user_name"));
        const std::string& head = profile.at("head_url");
        // "user_person" is the name of a bundled image, not an address, so it must not reach the
        // download branch, which appends the thumbnail query. There the same image serves as the
        // placeholder.
        if (head == "user_person" || head.empty()) {
            cell->portraitImg->setImage(UIImage::imageNamed("user_person"));
        } else {
            setImageWithURL(cell->portraitImg, head + kThumbnailQuery, UIImage::imageNamed("user_person"));
        }
    }
    cell->contentLabel->setText(summaryOf(session.text));
    cell->dateLabel->setText(getDateDisplayString(session.dateTime));
    // Group ids begin with "g", as in "g8001", and only for those is the notice setting looked up.
    // A group with notices off and 5 unread messages shows the no-push mark and no unread badge;
    // with notices on it shows the badge and no mark.
    const bool noticesOff =
        session.sessionId.starts_with("g") && !IMMsgDBAccess::sharedInstance().isNoticeOfGroupId(session.sessionId);
    cell->noPushImg->setHidden(!noticesOff);
    cell->unReadLabel->setHidden(noticesOff || session.unreadCount == 0);
    return cell;
}

// Borrows the conversation cell for a member, so the badge, mark, message text and date that a
// reused cell may still carry are cleared first.
std::shared_ptr<UITableViewCell> FirstViewController::searchCell(UITableView& tableView, int row) {
    auto cell = std::dynamic_pointer_cast<SessionViewCell>(
        tableView.dequeueReusableCellWithIdentifier(SessionViewCell::kReuseIdentifier));
    if (!cell) cell = SessionViewCell::make();
    cell->unReadLabel->setHidden(true);
    cell->noPushImg->setHidden(true);
    cell->contentLabel->setText("");
    cell->dateLabel->setText("");
    // searchResults_ holds user names, not positions, so the record is found again by name. The
    // row shows patientName although the search ran on userName, and if two records share a
    // userName the later one sets the cell.
    for (const JsonValue& member : patientList_) {
        if (member["userName"].stringValue() != searchResults_[row]) continue;
        cell->nameLabel->setText(member["patientName"].stringValue());
        if (member["headImgUrl"].kind() == JsonValue::Kind::Null) {
            cell->portraitImg->setImage(UIImage::imageNamed("user_person"));
        } else {
            setImageWithURL(cell->portraitImg, member["headImgUrl"].stringValue(), UIImage::imageNamed("user_person"));
        }
    }
    return cell;
}

void FirstViewController::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (&tableView != tableView_.get()) {
        const std::string userName = searchResults_[indexPath.row];
        for (const JsonValue& member : patientList_) {
            if (member["userName"].stringValue() != userName) continue;
            // The member's details go to openPatientDB before the notification is posted, because
            // the post is what makes the home screen open the conversation.
            openPatientDB(member["voipAccount"].stringValue(), member["patientName"].stringValue(),
                          member["headImgUrl"].stringValue(), userName, member["userId"].stringValue());
            NSNotificationCenter::defaultCenter().postNotificationName(
                tabrouting::kChart, {}, tabrouting::userInfoOf(tabrouting::memberDictionary(member)));
        }
        return;
    }
    // The blank row can be tapped too, but no session stands behind it.
    if (sessionArray_.empty()) return;
    // The copied shared pointer keeps the session alive while openConversation runs, even if a
    // notification handler rebuilds sessionArray_ meanwhile.
    auto session = sessionArray_[indexPath.row];
    // The count is cleared before the conversation opens, and the reload at the end then redraws
    // the row without its badge.
    session->setUnreadCount(0);
    openConversation(*session);
    tableView_->reloadData();
}

// Chooses among three routes by session id: the staff group goes the way of its fixed row, the
// customer-service account needs a consultation started first, and every other id is posted as a
// member dictionary for the home screen to open.
void FirstViewController::openConversation(const RVSession& session) {
    if (session.sessionId == HomeViewController::staffGroupId()) {
        groupAction();
        return;
    }
    if (session.sessionId != DemoGlobalClass::customerServiceAccount()) {
        const auto profile = queryByVoip(session.sessionId);
        // These are the keys the conversation screen receives, since HomeViewController passes the
        // dictionary on as it is unpacked. The session id stands in as the voipAccount.
        platform::PlistValue::Dictionary member = {{"voipAccount", session.sessionId},
                                                   {"patientName", profile.at("user_name")},
                                                   {"headImgUrl", profile.at("head_url")},
                                                   {"userName", profile.at("userName")},
                                                   {"userId", profile.at("userId")}};
        NSNotificationCenter::defaultCenter().postNotificationName(tabrouting::kChart, {},
                                                                   tabrouting::userInfoOf(member));
        return;
    }
    std::weak_ptr<FirstViewController> weak = selfAs<FirstViewController>();
    desk::startConsultation(
        *this,
        [weak](const std::shared_ptr<UIViewController>& chat) {
            auto screen = weak.lock();
            if (!screen) return;
            // The list lies inside the tab's home screen, whose stack it uses.
            auto home = screen->parentViewController();
            // Falls back to the screen's own stack when it has no parent. With no navigation
            // controller at all the chat is not shown.
            auto navigation = home ? home->navigationController() : screen->navigationController();
            if (navigation) navigation->pushViewController(chat, true);
        },
        [weak](const std::string& text) {
            if (auto screen = weak.lock()) screen->showToast(text);
        });
}

void FirstViewController::showToast(const std::string& text) { chat::showTextHUD(view(), text, 2); }

void FirstViewController::cellLongPress(UIGestureRecognizer& recognizer) {
    // sessionArray_ is passed by reference and edited later, once the user has confirmed, so it
    // has to remain a member that lives as long as this screen.
    sessiondeletion::offer(recognizer, *this, tableView_, sessionArray_);
}

// Each start of a search requests the member list anew. NetDoOverSuccess ignores replies until
// req_ holds this name, so the mark must be in place by the time the answer arrives.
void FirstViewController::searchDisplayControllerWillBeginSearch(UISearchDisplayController& controller) {
    controller.searchBar()->setShowsCancelButton(true);
    loadAllFriends(0);
    req_ = kSearchRequest;
}

// For store 12 and page 0 the query reads "branchStoreId=12&currentPage=0&size=0"; a missing store
// id is sent as an empty value. This object is passed as the delegate, so the answer comes back
// through NetDoOverSuccess.
void FirstViewController::loadAllFriends(int page) {
    const UserInfo& user = UserInfo::sharedInstance();
    YMNetLib::getInstance()->connectWithAction(
        "friends/patients?", "GET",
        "branchStoreId=" + user.branchStoreId().value_or("") + "&currentPage=" + std::to_string(page) + "&size=0", {},
        selfAs<FirstViewController>());
}

void FirstViewController::NetDoOverSuccess(const JsonValue& reply) {
    // An unsuccessful reply leaves the earlier members and results as they were.
    if (req_ != kSearchRequest || YMNetDataUtil::getSuccessState(reply) != 1) return;
    patientList_ = reply["patientList"].arrayElements();
    items_.clear();
    for (const JsonValue& member : patientList_) items_.push_back(member["userName"].stringValue());
    // The user may have typed before the members arrived, so the current text is applied to the
    // new list. No text change follows to trigger a redraw, hence the explicit reload.
    filterContentForSearchText(searchBar_->text());
    search_->searchResultsTableView()->reloadData();
}

// Replaces the earlier matches altogether, starting from the full items_, so deleting a letter can
// bring names back.
void FirstViewController::filterContentForSearchText(const std::string& text) {
    searchResults_ = tabrouting::searchMatches(items_, text);
}

bool FirstViewController::shouldReloadTableForSearchString(UISearchDisplayController&, const std::string& text) {
    filterContentForSearchText(text);
    // In UIKit, true tells the search controller to reload its results table, which then reads the
    // searchResults_ just filtered.
    return true;
}
