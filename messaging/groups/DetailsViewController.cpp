/*
 * Runs a group's details page as a table fed by two independent service requests. Each appearance
 * of the page asks for the group and for its members; the replies fill groupDetail_ and
 * tableViewArray_, and the table reports no sections until both are there, which lets the cell
 * builders dereference the group. Taps on cells lead to handlers; removing a member, changing a
 * member's speaking or editing the group first raises an alert, whose subject waits in alerts_
 * until a button is pressed. Service callbacks hold the controller weakly and do nothing once it
 * is gone; otherwise they update the local state and reload the table, or show the error.
 */
#include "messaging/groups/DetailsViewController.h"

#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/CommonTools.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/DetailsListViewCell.h"
#include "messaging/groups/GroupSupport.h"
#include "messaging/groups/InviteJoinViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISwitch.h"

#include <algorithm>

using namespace platform;

namespace {

// The values are the table's section indexes, so they must stay consecutive from 0 and agree with
// the 4 returned by numberOfSectionsInTableView.
enum Section { kMembers = 0, kSettings = 1, kGroup = 2, kActions = 3 };
constexpr const char* kInviteIdentifier = "inviteCell";
constexpr const char* kSettingIdentifier = "settingCell";
constexpr const char* kGroupIdentifier = "groupCell";
constexpr const char* kActionIdentifier = "actionCell";
// Tags find the subviews again inside a reused cell, where the local pointers from its
// construction no longer exist.
constexpr int kSettingLabelTag = 10;
constexpr int kSettingSwitchTag = 11;
constexpr int kActionButtonTag = 12;

// An unknown role gives an empty text, so such a member's row ends in a bare "[]".
std::string roleText(std::int64_t role) {
    switch (role) {
    case 1: return "群主";
    case 2: return "管理员";
    case 3: return "成员";
    default: return "";
    }
}

// Used both to measure the notice row and to fill it, so the height always belongs to the text
// shown, placeholder included.
std::string noticeText(const RVGroup& group) { return group.declared.empty() ? "暂无公告" : group.declared; }

}  // namespace

// Measures the text in a box 233 wide with the same font size and wrapping that groupCell gives
// its detail label; change one and the other must follow. Heights up to 45 give the minimum row of
// 55, and taller text gets 10 points of padding: 45 gives 55, 60 gives 70, so the height doesn't
// jump at the threshold.
CGFloat DetailsViewController::groupRowHeight(const std::string& text) {
    const CGSize size =
        TextMeasure::boundingRect(text, {233, 200}, *UIFont::systemFontOfSize(13), 0, NSLineBreakMode::ByCharWrapping);
    return size.height > 45 ? size.height + 10 : 55;
}

void DetailsViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    prepareUI();
}

void DetailsViewController::prepareUI() {
    setTitle("群成员");
    setEdgesForExtendedLayout(UIRectEdge::None);
    isOwner_ = false;
    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
    tableView_->setAutoresizingMask(UIViewAutoresizing::FlexibleWidthAndHeight);
    tableView_->setDataSource(selfAs<DetailsViewController>());
    tableView_->setTableDelegate(selfAs<DetailsViewController>());
    tableView_->setTableFooterView(std::make_shared<UIView>());
    tableView_->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(tableView_);
    // The back item belongs to this controller's navigation item, so a strong capture here would
    // make the controller keep itself alive.
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
}

// Fetching here and not in viewDidLoad refreshes the page each time it reappears, for instance
// after the invite page pushed by addBtnClicked is popped.
void DetailsViewController::viewDidAppear(bool) { queryGroupMembers(); }

void DetailsViewController::queryGroupMembers() {
    // The manager is checked before the progress display is shown, because without a request no
    // reply would come to hide it. The other service handlers keep the same order.
    auto manager = groups::groupManager();
    if (!manager) return;
    hud_ = chat::ProgressHUD::show(view(), "正在获取群组详情");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    // The two requests run side by side and may answer in either order; each reply stores its half
    // and then lets judgeSuccess decide whether the table can be drawn.
    manager->getGroupDetail(groupId_, [weak](const RVError& error, const std::shared_ptr<RVGroup>& group) {
        auto self = weak.lock();
        if (!self) return;
        // A failed reply leaves the previously loaded group in place, so a refresh that fails
        // doesn't empty a page already shown.
        if (error.succeeded() && group) self->groupDetail_ = group;
        self->judgeSuccess(error);
    });
    manager->queryGroupMembers(
        groupId_, [weak](const RVError& error, const std::string&, const std::vector<RVGroupMember>& members) {
            auto self = weak.lock();
            if (!self) return;
            if (error.succeeded()) {
                self->tableViewArray_ = members;
                // Ascending role puts the owner (1) first, then administrators (2) and ordinary
                // members (3): roles 3, 1, 3, 2 become 1, 2, 3, 3. The stable sort keeps the
                // service's order among members of equal role.
                std::stable_sort(self->tableViewArray_.begin(), self->tableViewArray_.end(),
                                 [](const RVGroupMember& a, const RVGroupMember& b) { return a.role < b.role; });
                const std::string account = groups::currentAccount();
                for (const RVGroupMember& member : members) {
                    if (member.role == 1 && groups::endsWithAccount(member.memberId, account)) self->isOwner_ = true;
                }
            }
            self->judgeSuccess(error);
        });
}

// Runs once for each of the two replies. On the first load the earlier success finds the other
// half still absent and skips the reload, and the later one draws the table; on a refresh both
// halves already exist, so each success reloads.
void DetailsViewController::judgeSuccess(const RVError& error) {
    if (error.succeeded()) {
        if (!tableViewArray_.empty() && groupDetail_) tableView_->reloadData();
        if (hud_) hud_->hide();
        return;
    }
    if (hud_) hud_->hide();
    showToast(groups::errorText(error));
}

int DetailsViewController::numberOfSectionsInTableView(UITableView&) {
    // Zero sections keeps the table from asking for rows while the group or the members are
    // absent. settingCell and groupCell dereference groupDetail_ without a check and rely on this.
    return !tableViewArray_.empty() && groupDetail_ ? 4 : 0;
}

int DetailsViewController::numberOfRowsInSection(UITableView&, int section) {
    // The owner gets one extra row after the members for the invitation. With 5 members the owner
    // has 6 rows, and row 5, the first index past the array, becomes the invite cell in
    // cellForRowAtIndexPath.
    if (section == kMembers) return static_cast<int>(tableViewArray_.size()) + (isOwner_ ? 1 : 0);
    return 2;
}

std::string DetailsViewController::titleForHeaderInSection(UITableView&, int section) {
    return section == kMembers ? "群成员(" + std::to_string(tableViewArray_.size()) + ")" : "";
}

std::optional<CGFloat> DetailsViewController::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    switch (indexPath.section) {
    case kMembers: return DetailsListViewCell::kHeight;
    case kGroup:
        // The text measured here must be the one groupCell puts in the same row: the name in row
        // 0, the notice or its placeholder in row 1.
        return groupRowHeight(indexPath.row == 0 ? (groupDetail_ ? groupDetail_->name : "")
                                                 : (groupDetail_ ? noticeText(*groupDetail_) : ""));
    default: return 50;
    }
}

std::shared_ptr<UITableViewCell> DetailsViewController::cellForRowAtIndexPath(UITableView& table,
                                                                              NSIndexPath indexPath) {
    switch (indexPath.section) {
    case kMembers:
        return indexPath.row < static_cast<int>(tableViewArray_.size()) ? memberCell(table, indexPath.row)
                                                                        : inviteCell(table);
    case kSettings: return settingCell(table, indexPath.row);
    case kGroup: return groupCell(table, indexPath.row);
    default: return actionCell(table, indexPath.row);
    }
}

// Prefers the display name that came with the member and falls back to a lookup by member id when
// it is empty.
std::string DetailsViewController::memberName(const RVGroupMember& member) const {
    return member.display.empty() ? DemoGlobalClass::sharedInstance().getOtherNameWithPhone(member.memberId)
                                  : member.display;
}

std::shared_ptr<UITableViewCell> DetailsViewController::memberCell(UITableView& table, int row) {
    // The cast gives null both when nothing could be dequeued and when the cell has another type,
    // so a single check covers both.
    auto cell = std::dynamic_pointer_cast<DetailsListViewCell>(
        table.dequeueReusableCellWithIdentifier(DetailsListViewCell::kReuseIdentifier));
    if (!cell) {
        cell = DetailsListViewCell::make();
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    }
    const RVGroupMember& member = tableViewArray_[row];
    cell->member = member;
    cell->memberId = member.memberId;
    // The buttons start out visible to the owner only; the branch below can hide them but never
    // reveals them to others.
    bool buttonsHidden = !isOwner_;
    std::string name;
    const std::string account = groups::currentAccount();
    // The row whose id is exactly the signed-in account hides the buttons even from the owner, and
    // shows the account's nickname, or the account itself when there is none. The empty check
    // keeps a missing account from matching a member with an empty id.
    if (!account.empty() && member.memberId == account) {
        buttonsHidden = true;
        const std::string nick = DemoGlobalClass::sharedInstance().nickName();
        name = nick.empty() ? account : nick;
    } else {
        name = memberName(member);
    }
    cell->removeBtn->setHidden(buttonsHidden);
    cell->forbidBtn->setHidden(buttonsHidden);
    // Status 2 means the member is forbidden to speak, so the button offers to restore it; any
    // other value offers to forbid. Both branches set title and colour, since a reused cell still
    // carries those of its former row.
    if (member.speakStatus == 2) {
        cell->forbidBtn->setTitle("恢复");
        cell->forbidBtn->setTitleColor(UIColor::redColor());
    } else {
        cell->forbidBtn->setTitle("禁言");
        cell->forbidBtn->setTitleColor(UIColor::colorWithRed(0.04, 0.75, 0.4, 1));
    }
    cell->nameLabel->setText(name + "[" + roleText(member.role) + "]");
    cell->headImage->setImage(
        UIImage::imageNamed(member.sex == 2 ? "female_default_head_img" : "male_default_head_img"));
    cell->numberLabel->setText(member.memberId);
    // The buttons act on the member the row shows now.
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    // A reused cell still has the targets of the member it showed before; without clearing them
    // one tap would act on both members.
    cell->removeBtn->removeAllTargets();
    // Although member is a reference into tableViewArray_, the capture copies the whole record, so
    // the tap stays valid after the array is sorted again, replaced or shortened.
    cell->removeBtn->addTarget(UIControlEvents::TouchUpInside, [weak, member] {
        if (auto self = weak.lock()) self->removeBtnClicked(member);
    });
    cell->forbidBtn->removeAllTargets();
    cell->forbidBtn->addTarget(UIControlEvents::TouchUpInside, [weak, member] {
        if (auto self = weak.lock()) self->forbidBtnClicked(member);
    });
    return cell;
}

std::shared_ptr<UITableViewCell> DetailsViewController::inviteCell(UITableView& table) {
    auto cell = table.dequeueReusableCellWithIdentifier(kInviteIdentifier);
    // Nothing in this cell depends on the group or the row, so a reused one goes back as it is,
    // with its single target already attached.
    if (cell) return cell;
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kInviteIdentifier);
    cell->setFrame(CGRectMake(0, 0, 320, DetailsListViewCell::kHeight));
    auto button = std::make_shared<UIButton>();
    button->setFrame(CGRectMake(0, 0, cell->frame().width(), DetailsListViewCell::kHeight));
    button->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
    button->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::whiteColor()));
    button->setAccessibilityLabel("邀请成员加入");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    button->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->addBtnClicked();
    });
    auto label = std::make_shared<UILabel>(CGRectMake(75, 17.5, 225, 30));
    label->setText("邀请成员加入");
    button->addSubview(label);
    auto image = std::make_shared<UIImageView>();
    image->setFrame(CGRectMake(20, 10, 45, 45));
    image->setImage(UIImage::imageNamed("add_contact"));
    button->addSubview(image);
    cell->contentView()->addSubview(button);
    return cell;
}

std::shared_ptr<UITableViewCell> DetailsViewController::settingCell(UITableView& table, int row) {
    auto cell = table.dequeueReusableCellWithIdentifier(kSettingIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kSettingIdentifier);
        cell->setFrame(CGRectMake(0, 0, 320, 50));
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        auto label = std::make_shared<UILabel>(CGRectMake(30, 5, 200, 40));
        label->setTextColor(UIColor::blackColor());
        label->setTag(kSettingLabelTag);
        cell->contentView()->addSubview(label);
        auto control = std::make_shared<UISwitch>();
        const CGFloat width = control->frame().width();
        // Placed 20 points from the right edge and centred in the 50-point row: a switch 30 high
        // would start at y = 10.
        control->setFrame(CGRectMake(cell->contentView()->frame().width() - width - 20,
                                     (50 - control->frame().height()) / 2, width, control->frame().height()));
        control->setTag(kSettingSwitchTag);
        cell->contentView()->addSubview(control);
    }
    auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kSettingLabelTag));
    auto control = std::dynamic_pointer_cast<UISwitch>(cell->contentView()->viewWithTag(kSettingSwitchTag));
    label->setText(row == 0 ? "消息免打扰" : "消息推送");
    control->setAccessibilityLabel(label->text());
    // Row 0 is "do not disturb", the inverse of isNotice: with isNotice true the switch is off.
    // Row 1 shows isPushAPNS directly. switchsChanged applies the same inversion on the way back.
    control->setOn(row == 0 ? !groupDetail_->isNotice : groupDetail_->isPushAPNS);
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    // The switch stores this closure, so capturing it strongly would make a cycle that keeps the
    // switch alive.
    std::weak_ptr<UISwitch> weakSwitch = control;
    control->removeAllTargets();
    control->addTarget(UIControlEvents::ValueChanged, [weak, weakSwitch, row] {
        auto self = weak.lock();
        auto changed = weakSwitch.lock();
        if (self && changed) self->switchsChanged(*changed, row);
    });
    return cell;
}

std::shared_ptr<UITableViewCell> DetailsViewController::groupCell(UITableView& table, int row) {
    auto cell = table.dequeueReusableCellWithIdentifier(kGroupIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, kGroupIdentifier);
        cell->setBackgroundColor(UIColor::whiteColor());
        auto detail = cell->detailTextLabel();
        // Zero lines lifts the line limit, so a long notice wraps into the height computed by
        // groupRowHeight.
        detail->setNumberOfLines(0);
        detail->setFont(UIFont::systemFontOfSize(13));
        detail->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
        detail->setTextAlignment(NSTextAlignment::Right);
    }
    cell->textLabel()->setText(row == 0 ? "群名称" : "群公告");
    cell->detailTextLabel()->setText(row == 0 ? groupDetail_->name : noticeText(*groupDetail_));
    return cell;
}

std::shared_ptr<UITableViewCell> DetailsViewController::actionCell(UITableView& table, int row) {
    auto cell = table.dequeueReusableCellWithIdentifier(kActionIdentifier);
    if (!cell) {
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kActionIdentifier);
        cell->setFrame(CGRectMake(0, 0, 320, 50));
        auto button = std::make_shared<UIButton>();
        button->setFrame(CGRectMake(0, 0, 320, 49));
        button->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth);
        button->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::whiteColor()));
        button->setTitleColor(UIColor::blackColor());
        button->setTag(kActionButtonTag);
        cell->contentView()->addSubview(button);
    }
    // Both action rows share one reuse identifier, so a dequeued button may come from the other
    // row; its title and target are set again on each pass.
    auto button = std::dynamic_pointer_cast<UIButton>(cell->contentView()->viewWithTag(kActionButtonTag));
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    button->removeAllTargets();
    if (row == 0) {
        button->setTitle("清空聊天记录");
        button->addTarget(UIControlEvents::TouchUpInside, [weak] {
            if (auto self = weak.lock()) self->clearTalkBtnClicked();
        });
    } else {
        // The title follows isOwner_, and exitBtnClicked reads the same flag to choose between
        // dissolving and leaving, so label and effect agree.
        button->setTitle(isOwner_ ? "解散该群组" : "退出群聊");
        button->addTarget(UIControlEvents::TouchUpInside, [weak] {
            if (auto self = weak.lock()) self->exitBtnClicked();
        });
    }
    return cell;
}

void DetailsViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // The row is added to the tag: row 0 gives 2500 (kNameTag) and row 1 gives 2501 (kNoticeTag).
    // The two tags must stay consecutive and in the order of the rows.
    if (indexPath.section == kGroup && isOwner_) popDeclaredAlertView(groupDetail_, kNameTag + indexPath.row);
}

void DetailsViewController::popDeclaredAlertView(const std::shared_ptr<RVGroup>& group, int tag) {
    if (!group) return;
    const bool notice = tag == kNoticeTag;
    auto alert = std::make_shared<UIAlertView>(notice ? "群公告" : "群名称", "", selfAs<DetailsViewController>(),
                                               "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->setTag(tag);
    // The field starts with the raw notice and not with noticeText, otherwise the placeholder for
    // an empty notice could be saved as the notice itself.
    alert->textFieldAtIndex(0)->setText(notice ? group->declared : group->name);
    alerts_[alert.get()] = {"", group};
    alert->show();
}

void DetailsViewController::removeBtnClicked(const RVGroupMember& member) {
    confirm(kRemoveTag, "是否要踢出" + memberName(member), {member.memberId, nullptr});
}

// Reads the status from the record captured when the row was drawn, so the question asked matches
// the button title the user saw.
void DetailsViewController::forbidBtnClicked(const RVGroupMember& member) {
    const std::string name = memberName(member);
    if (member.speakStatus == 2) {
        confirm(kRestoreTag, "是否恢复" + name + "的发言", {member.memberId, nullptr});
    } else {
        confirm(kForbidTag, "是否禁止" + name + "的发言", {member.memberId, nullptr});
    }
}

void DetailsViewController::confirm(int tag, const std::string& message, AlertContext context) {
    auto alert = std::make_shared<UIAlertView>("", message, selfAs<DetailsViewController>(), "取消",
                                               std::vector<std::string>{"确定"});
    alert->setTag(tag);
    // The context is stored under the alert's address before the alert is shown, so the button
    // callback can find it.
    alerts_[alert.get()] = std::move(context);
    alert->show();
}

// Takes the alert's context out of alerts_ before acting on it. The entry goes on cancel too, so
// the map holds no leftovers under addresses a later alert might get, and a second call for the
// same alert finds nothing and returns.
void DetailsViewController::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    auto found = alerts_.find(&alert);
    if (found == alerts_.end()) return;
    AlertContext context = std::move(found->second);
    alerts_.erase(found);
    if (index == alert.cancelButtonIndex()) return;
    switch (alert.tag()) {
    case kNameTag:
    case kNoticeTag: modify(alert.tag(), alert.textFieldAtIndex(0)->text(), context.group); break;
    case kRemoveTag: removeMember(context.memberId); break;
    // 2 forbids and 1 restores, the same values memberCell and forbidBtnClicked test in
    // speakStatus.
    case kForbidTag: setSpeakStatus(context.memberId, 2); break;
    case kRestoreTag: setSpeakStatus(context.memberId, 1); break;
    default: break;
    }
}

void DetailsViewController::modify(int tag, const std::string& text, std::shared_ptr<RVGroup> group) {
    auto manager = groups::groupManager();
    if (!manager || !group) return;
    if (tag == kNameTag) {
        group->name = text;
    } else {
        group->declared = text;
    }
    hud_ = chat::ProgressHUD::show(view(), "请稍等...");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    manager->modifyGroup(group, [weak](const RVError& error, const std::shared_ptr<RVGroup>&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->hud_) self->hud_->hide();
        if (!error.succeeded()) {
            self->showToast(groups::errorText(error));
            return;
        }
        // A full reload also asks for the row heights again, which a longer or shorter name or
        // notice can change.
        self->tableView_->reloadData();
    });
}

// Finds a member's present row by id. Callbacks look it up when the reply arrives because a
// refresh may have reordered or replaced the array meanwhile; an empty result means the member is
// no longer listed.
std::optional<int> DetailsViewController::rowOfMember(const std::string& memberId) const {
    for (std::size_t i = 0; i < tableViewArray_.size(); ++i) {
        if (tableViewArray_[i].memberId == memberId) return static_cast<int>(i);
    }
    return std::nullopt;
}

void DetailsViewController::removeMember(const std::string& memberId) {
    auto manager = groups::groupManager();
    if (!manager) return;
    hud_ = chat::ProgressHUD::show(view(), "正在踢出");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    manager->deleteGroupMember(groupId_, memberId,
                               [weak, memberId](const RVError& error, const std::string&, const std::string&) {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   if (self->hud_) self->hud_->hide();
                                   if (!error.succeeded()) return self->showToast(groups::errorText(error));
                                   auto row = self->rowOfMember(memberId);
                                   if (!row) return;
                                   // The array changes only after the service has accepted the
                                   // removal. The reload then redraws the member count in the
                                   // header, and removing the last entry brings the table down to
                                   // zero sections.
                                   self->tableViewArray_.erase(self->tableViewArray_.begin() + *row);
                                   self->tableView_->reloadData();
                               });
}

void DetailsViewController::setSpeakStatus(const std::string& memberId, std::uint32_t status) {
    auto manager = groups::groupManager();
    if (!manager) return;
    hud_ = chat::ProgressHUD::show(view(), "请稍后...");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    manager->forbidMemberSpeakStatus(
        groupId_, memberId, status,
        [weak, memberId, status](const RVError& error, const std::string&, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            if (self->hud_) self->hud_->hide();
            if (!error.succeeded()) return self->showToast(groups::errorText(error));
            auto row = self->rowOfMember(memberId);
            if (!row) return;
            // Storing the accepted status lets the reload switch the button between forbidding and
            // restoring without another query.
            self->tableViewArray_[*row].speakStatus = status;
            self->tableView_->reloadData();
        });
}

void DetailsViewController::switchsChanged(UISwitch& control, int row) {
    auto manager = groups::groupManager();
    if (!manager || !groupDetail_) return;
    const bool on = control.isOn();
    RVGroupOption option;
    option.groupId = groupId_;
    // The option carries both settings in one request, so the one the user didn't touch is filled
    // in from the loaded group. Turning row 0 on sends isNotice = false and leaves isPushAPNS as
    // it was.
    option.isPushAPNS = row == 1 ? on : groupDetail_->isPushAPNS;
    option.isNotice = row == 0 ? !on : groupDetail_->isNotice;
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    // Held weakly so that a reply arriving after the switch is destroyed has nothing to put back.
    std::weak_ptr<UISwitch> weakSwitch = std::dynamic_pointer_cast<UISwitch>(control.shared_from_this());
    manager->setGroupMessageOption(option, [weak, weakSwitch, row, on](const RVError& error, const std::string& id) {
        auto self = weak.lock();
        if (!self) return;
        if (!error.succeeded()) {
            // The control has already moved when the request is sent, so a refusal turns it back
            // to the value it had before the tap.
            if (auto changed = weakSwitch.lock()) changed->setOn(!on);
            return;
        }
        if (row == 0) {
            self->groupDetail_->isNotice = !on;
        } else {
            self->groupDetail_->isPushAPNS = on;
        }
        // The in-memory group is updated first because its isNotice is what gets written to the
        // database; the notification comes last, so its observers find the stored value already
        // changed.
        IMMsgDBAccess::sharedInstance().setIsNotice(self->groupDetail_->isNotice, id);
        NSNotificationCenter::defaultCenter().postNotificationName(KNotice_ReloadSessionGroup, id);
    });
}

void DetailsViewController::addBtnClicked() {
    auto invite = std::make_shared<InviteJoinViewController>();
    invite->setGroupId(groupId_);
    invite->setShowTableView(tableViewArray_);
    if (auto navigation = navigationController()) navigation->pushViewController(invite, true);
}

void DetailsViewController::clearTalkBtnClicked() {
    auto hud = chat::ProgressHUD::show(view(), "正在清除聊天内容");
    // The local IM database belongs to the main loop: the deletion runs on
    // its next turn, and the lists reload after it.
    const std::string groupId = groupId_;
    // The closure captures a copy of the group id and the progress display, not the controller, so
    // the deletion finishes and the display is hidden even if the page is closed in between.
    MainLoop::shared().post([groupId, hud] {
        DeviceDBHelper::sharedInstance().deleteAllMessageOfSession(groupId);
        NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
        // Hiding is posted with a delay, so the progress display stays visible for a moment even
        // when the deletion is quick.
        MainLoop::shared().postAfter(1, [hud] { hud->hide(); });
    });
}

void DetailsViewController::exitBtnClicked() {
    auto manager = groups::groupManager();
    if (!manager) return;
    hud_ = chat::ProgressHUD::show(view(), isOwner_ ? "正在解散群" : "正在退出群聊");
    std::weak_ptr<DetailsViewController> weak = selfAs<DetailsViewController>();
    // Shared by dissolving and leaving. Local messages are deleted only after the service agrees;
    // on failure the history and the page both stay and the error is shown. Success pops to the
    // root, since the chat page beneath belongs to a group the account is no longer in.
    auto done = [weak](const RVError& error, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->hud_) self->hud_->hide();
        if (!error.succeeded()) return self->showToast(groups::errorText(error));
        DeviceDBHelper::sharedInstance().deleteAllMessageOfSession(self->groupId_);
        if (auto navigation = self->navigationController()) navigation->popToRootViewControllerAnimated(true);
    };
    if (isOwner_) {
        manager->deleteGroup(groupId_, done);
    } else {
        manager->quitGroup(groupId_, done);
    }
}

void DetailsViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void DetailsViewController::showToast(const std::string& text) { groups::showToast(view(), text); }
