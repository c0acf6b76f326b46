/*
 * Shows the stored group notices and lets the account answer requests to join and invitations.
 * viewDidLoad builds the table, fills messageArray_ from the store and then listens for arriving
 * notices. A tap on a waiting row leads through popConfirmSheet and answer to one of the two reply
 * methods; their success callback updates the store first and then, through answered, the notices
 * on screen. messageArray_ backs the table's rows directly, so each change to it is followed by
 * reloadData.
 */
#include "messaging/groups/GroupNoticeViewController.h"

#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/groups/GroupNoticeTableViewCell.h"
#include "messaging/groups/GroupNoticeTexts.h"
#include "messaging/groups/GroupSupport.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

// The observers are registered under this pointer, so they are removed before the object goes
// away.
GroupNoticeViewController::~GroupNoticeViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void GroupNoticeViewController::viewDidLoad() {
    setEdgesForExtendedLayout(UIRectEdge::None);
    view()->setBackgroundColor(UIColor::whiteColor());
    prepareUI();
}

void GroupNoticeViewController::prepareUI() {
    setTitle("系统通知");
    // The button and notification handlers hold the screen weakly. The screen owns its bar items,
    // and a strong reference in their handlers would keep both alive for good.
    std::weak_ptr<GroupNoticeViewController> weak = selfAs<GroupNoticeViewController>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
    auto clear = UIBarButtonItem::withTitle("清空", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->clearBtnClicked();
    });
    clear->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(clear);
    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    tableView_->setDataSource(selfAs<GroupNoticeViewController>());
    tableView_->setTableDelegate(selfAs<GroupNoticeViewController>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    view()->addSubview(tableView_);
    // Needs tableView_ to exist, since it ends with a reload. It also replaces the whole array, so
    // it comes before the observer that inserts single notices.
    refreshTableView();
    auto& center = NSNotificationCenter::defaultCenter();
    // Redraws without reading the store again; names are looked up while cells are filled, so a
    // changed group name appears on this reload.
    center.addObserver(this, KNotice_ReloadSessionGroup, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->tableView_->reloadData();
    });
    center.addObserver(this, KNOTIFICATION_onReceivedGroupNotice, [weak](const NSNotification& notification) {
        auto self = weak.lock();
        auto notice = notification.objectAs<std::shared_ptr<RVGroupNoticeMessage>>();
        // Two checks on the notice: the notification may carry no object of this type, or carry an
        // empty pointer. Cells dereference the entries unchecked, so an empty one must not get
        // into the array.
        if (!self || !notice || !*notice) return;
        // The front of the array is the top row. Nothing is dropped at the other end, so the list
        // can grow past the hundred that were loaded.
        self->messageArray_.insert(self->messageArray_.begin(), *notice);
        self->tableView_->reloadData();
    });
}

void GroupNoticeViewController::refreshTableView() {
    messageArray_ = DeviceDBHelper::sharedInstance().getLatestHundredGroupNotice();
    IMMsgDBAccess::sharedInstance().markGroupNoticesAsRead();
    // The session's own count is set to zero beside the store's read marks; there may be no
    // session for the system notices yet.
    if (auto session = DeviceDBHelper::sharedInstance().sessionOf(DemoGlobalClass::systemNoticeAccount()))
        session->unreadCount = 0;
    tableView_->reloadData();
}

void GroupNoticeViewController::viewWillDisappear(bool) { NSNotificationCenter::defaultCenter().removeObserver(this); }

void GroupNoticeViewController::clearBtnClicked() {
    NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
    // Only the array is emptied. The stored notices are untouched, so a newly opened screen loads
    // them again.
    messageArray_.clear();
    tableView_->reloadData();
}

void GroupNoticeViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::shared_ptr<UITableViewCell> GroupNoticeViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                  NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<GroupNoticeTableViewCell>(
        table.dequeueReusableCellWithIdentifier(GroupNoticeTableViewCell::kReuseIdentifier));
    // The cast gives null both when there is no cell to reuse and when it is of another class;
    // either way a new one is built.
    if (!cell) cell = GroupNoticeTableViewCell::make();
    const auto& notice = messageArray_[indexPath.row];
    cell->cellContentId = notice;
    // A reused cell still carries the state of its former row, so it is reset before the new
    // notice is applied.
    cell->setCellConfirm(0);
    const groups::NoticeRow row = groups::noticeRow(*notice);
    if (!row.portrait.empty()) cell->portraitImg->setImage(UIImage::imageNamed(row.portrait));
    cell->contentLabel->setText(row.text);
    // Only these two kinds can be answered; the others keep the 0 set above and use the wide text.
    if (notice->messageType == RVGroupNoticeMessage::Invited || notice->messageType == RVGroupNoticeMessage::Proposed)
        cell->setCellConfirm(row.confirm);
    return cell;
}

void GroupNoticeViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const auto& notice = messageArray_[indexPath.row];
    // Answered notices and plain information do nothing beyond the deselection.
    if (groups::waitsForAnswer(*notice)) popConfirmSheet(notice);
}

void GroupNoticeViewController::popConfirmSheet(const std::shared_ptr<RVGroupNoticeMessage>& notice) {
    auto sheet =
        UIAlertController::alertControllerWithTitle(notice->groupName, "", UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<GroupNoticeViewController> weak = selfAs<GroupNoticeViewController>();
    // Each action keeps its own copy of the shared notice and of the answer type, so the choice
    // still works if the list is cleared or reordered while the sheet is open.
    for (const auto& choice : {std::pair{"同意", kAgree}, std::pair{"拒绝", kRefuse}}) {
        const auto ackType = choice.second;
        sheet->addAction(UIAlertAction::actionWithTitle(choice.first, UIAlertActionStyle::Default,
                                                        [weak, notice, ackType](UIAlertAction&) {
                                                            if (auto self = weak.lock()) self->answer(*notice, ackType);
                                                        }));
    }
    // Has no handler: nothing is sent and the notice stays waiting.
    sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, {}));
    presentViewController(sheet, true);
}

void GroupNoticeViewController::answer(const RVGroupNoticeMessage& notice, std::uint32_t ackType) {
    // The class of the notice decides which request is sent and who is named in it: the applicant
    // for a request to join, the inviting admin for an invitation. Other kinds are ignored.
    if (auto asked = dynamic_cast<const RVProposerMsg*>(&notice)) {
        replyJoinGroup(asked->groupId, asked->proposer, ackType);
    } else if (auto invited = dynamic_cast<const RVInviterMsg*>(&notice)) {
        replyInviteGroup(invited->groupId, invited->admin, ackType);
    }
}

void GroupNoticeViewController::replyJoinGroup(const std::string& groupId, const std::string& memeber,
                                               std::uint32_t ackType) {
    auto manager = groups::groupManager();
    if (!manager) return;
    std::weak_ptr<GroupNoticeViewController> weak = selfAs<GroupNoticeViewController>();
    // The callback copies the ids because the references passed in belong to the notice and may
    // not outlive this call.
    manager->ackJoinGroupRequest(
        groupId, memeber, ackType,
        [weak, groupId, memeber](const RVError& error, const std::string&, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            // On failure only the toast appears; neither the store nor the shown notice changes,
            // so the row can be tapped again.
            if (!error.succeeded()) return groups::showToast(self->view(), groups::errorText(error));
            IMMsgDBAccess::sharedInstance().markGroupMessagesAsDownOfGroup(groupId, memeber);
            // Capturing by reference is enough here, as answered calls the test before it returns.
            // Comparing group and applicant, not one notice, also covers repeated requests from
            // the same person.
            self->answered([&](const RVGroupNoticeMessage& shown) {
                auto asked = dynamic_cast<const RVProposerMsg*>(&shown);
                return asked && asked->groupId == groupId && asked->proposer == memeber;
            });
        });
}

void GroupNoticeViewController::replyInviteGroup(const std::string& groupId, const std::string& invitor,
                                                 std::uint32_t ackType) {
    auto manager = groups::groupManager();
    if (!manager) return;
    std::weak_ptr<GroupNoticeViewController> weak = selfAs<GroupNoticeViewController>();
    // Works like replyJoinGroup, but the store and the shown notices are matched by group and
    // inviting admin.
    manager->ackInviteJoinGroupRequest(
        groupId, invitor, ackType, [weak, groupId, invitor](const RVError& error, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            if (!error.succeeded()) return groups::showToast(self->view(), groups::errorText(error));
            IMMsgDBAccess::sharedInstance().markGroupMessagesAsDownOfGroupAndAdminId(groupId, invitor);
            self->answered([&](const RVGroupNoticeMessage& shown) {
                auto invited = dynamic_cast<const RVInviterMsg*>(&shown);
                return invited && invited->groupId == groupId && invited->admin == invitor;
            });
        });
}

void GroupNoticeViewController::answered(const std::function<bool(const RVGroupNoticeMessage&)>& matches) {
    for (const auto& shown : messageArray_) {
        if (!matches(*shown)) continue;
        // 2 means answered, whether the choice was to agree or to refuse. It turns the label to
        // "已处理" and makes waitsForAnswer false, so a further tap no longer opens the sheet.
        if (auto asked = std::dynamic_pointer_cast<RVProposerMsg>(shown)) asked->confirm = 2;
        if (auto invited = std::dynamic_pointer_cast<RVInviterMsg>(shown)) invited->confirm = 2;
    }
    tableView_->reloadData();
}
